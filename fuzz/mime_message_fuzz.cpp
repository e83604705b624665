#include "mime/mime_message_parser.h"

#include <cstddef>
#include <cstdint>

// Any bytes as a fetched message: the parser must read what it can and never
// crash; part lookups by IMAP part number must hold up on the same input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray raw(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const fenro::MailMessage message = fenro::parseMimeMessage(raw);
    for (const fenro::MailAttachment& attachment : message.attachments)
        fenro::mimePartContent(raw, attachment.id);
    for (const char* partId : {"1", "1.2", "2.1.1", "0", ""})
        fenro::mimePartContent(raw, QString::fromLatin1(partId));
    return 0;
}
