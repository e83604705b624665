#pragma once

#include "mail/composing/reply_seed.h"
#include "store/records/local_draft.h"
#include "store/records/stored_message.h"

#include <QDateTime>
#include <QString>

namespace fenro {

// The draft a quick reply sends: the typed text above the seed's quote, from
// the account that received `message`, to the seed's recipients (the sender).
LocalDraft buildQuickReplyDraft(const QString& typedText, const StoredMessage& message, const ReplySeed& seed,
                                const QDateTime& now);

}  // namespace fenro
