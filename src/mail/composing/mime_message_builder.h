#pragma once

#include "mail/provider/draft_message.h"

#include <QByteArray>
#include <QString>

namespace fenro {

// The outgoing message for a draft, from `fromAddress`, with CRLF line ends:
// text/plain, or multipart/alternative with the HTML body, wrapped in
// multipart/mixed with one base64 part per attachment. Date, the draft's
// Message-ID (a fresh one when it has none) and MIME-Version are added. Bcc
// recipients are not written into the message. No header value carries a raw
// CR or LF.
QByteArray buildOutgoingMessage(const DraftMessage& draft, const QString& fromAddress);

// A value that is safe on one header line: every CR, LF and other control
// character becomes a space.
QString headerSafe(const QString& value);

}  // namespace fenro
