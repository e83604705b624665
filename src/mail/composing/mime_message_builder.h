#pragma once

#include "mail/provider/draft_message.h"

#include <QByteArray>
#include <QString>

namespace fenro {

// Whether the written message names its Bcc recipients. A message handed to
// SMTP leaves them out (the envelope carries them); one handed to the Gmail
// API names them, and Gmail removes the header before delivery.
enum class BccHeader { omitted, written };

// The outgoing message for a draft, from `fromAddress`, with CRLF line ends:
// text/plain, or multipart/alternative with the HTML body, wrapped in
// multipart/mixed with one base64 part per attachment. Date, the draft's
// Message-ID (a fresh one when it has none) and MIME-Version are added.
//
// Written to travel through any relay unchanged: names and the subject as
// RFC 2047 encoded words, attachment names as RFC 2231 parameters, text and
// HTML bodies quoted-printable, attachments base64 in lines of 76 characters,
// and no line longer than 998 characters. No header value carries a raw CR or
// LF.
QByteArray buildOutgoingMessage(const DraftMessage& draft, const QString& fromAddress,
                                BccHeader bcc = BccHeader::omitted);

// A value that is safe on one header line: every CR, LF and other control
// character becomes a space.
QString headerSafe(const QString& value);

}  // namespace fenro
