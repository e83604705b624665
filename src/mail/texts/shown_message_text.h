#pragma once

#include "store/records/stored_message.h"

#include <QString>

namespace fenro {

// A stored message's texts as every list, card and reader shows them, each
// through displayText so no name or subject can disguise itself.
//
// The sender's display name, or the address when it has none (or none left).
QString shownSender(const StoredMessage& message);
// The subject, or "(no subject)" when it has none.
QString shownSubject(const StoredMessage& message);
// The preview line, empty when there is none.
QString shownPreview(const StoredMessage& message);

}  // namespace fenro
