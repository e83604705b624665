#pragma once

#include "parsers/mail_message.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace fenro {

// Reads a raw RFC 5322 message into a MailMessage (without remote id):
// encoded words and 8-bit headers decoded, bodies converted to Unicode from
// their charset, the first text/plain and text/html bodies found at any depth
// (a missing or invalid media type counts as text/plain), attachments (parts
// marked as attachments or carrying a file name) by IMAP part number.
// A message inside the message (forwarded, returned in a bounce, a digest
// entry) follows the bodies with its headers and is offered as an .eml
// attachment; a delivery report's status follows as text. Broken input
// yields what could be read; it never throws.
MailMessage parseMimeMessage(const QByteArray& raw);

// The transfer-decoded content of the part with IMAP part number `partId`,
// or none when the message has no such part.
std::optional<QByteArray> mimePartContent(const QByteArray& raw, const QString& partId);

}  // namespace fenro
