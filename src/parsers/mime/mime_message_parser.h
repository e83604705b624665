#pragma once

#include "parsers/mail_message.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace fenro {

// Reads a raw RFC 5322 message into a MailMessage (without remote id):
// encoded words and 8-bit headers decoded, bodies converted to Unicode from
// their charset, the first text/plain and text/html bodies found at any depth,
// attachments (Content-Disposition: attachment) by IMAP part number. Broken
// input yields what could be read; it never throws.
MailMessage parseMimeMessage(const QByteArray& raw);

// The transfer-decoded content of the part with IMAP part number `partId`,
// or none when the message has no such part.
std::optional<QByteArray> mimePartContent(const QByteArray& raw, const QString& partId);

}  // namespace fenro
