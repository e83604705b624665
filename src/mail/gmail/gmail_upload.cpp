#include "mail/gmail/gmail_upload.h"

#include <QRandomGenerator>

namespace fenro::gmailUpload {

namespace {

// A delimiter that occurs nowhere in the message, so that no line of it can
// end the upload's parts.
QByteArray boundaryOutside(const QByteArray& content)
{
    for (;;) {
        const QByteArray boundary = "upload_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        if (!content.contains(boundary))
            return boundary;
    }
}

}  // namespace

BearerJsonClient::Payload multipartOf(const BearerJsonClient::Json& metadata, const QByteArray& message)
{
    const QByteArray boundary = boundaryOutside(message);
    QByteArray body;
    body.reserve(message.size() + 512);
    body += "--" + boundary + "\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n";
    body += QByteArray::fromStdString(metadata.dump()) + "\r\n";
    body += "--" + boundary + "\r\nContent-Type: message/rfc822\r\n\r\n";
    body += message + "\r\n";
    body += "--" + boundary + "--\r\n";
    return {.contentType = "multipart/related; boundary=" + boundary, .bytes = std::move(body)};
}

}  // namespace fenro::gmailUpload
