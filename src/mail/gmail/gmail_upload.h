#pragma once

#include "net/bearer_json_client.h"

#include <QByteArray>

// The body of a multipart upload to Gmail's /upload/ endpoints
// (developers.google.com/gmail/api/guides/uploads): the JSON metadata, then
// the message as message/rfc822.
namespace fenro::gmailUpload {

BearerJsonClient::Payload multipartOf(const BearerJsonClient::Json& metadata, const QByteArray& message);

}  // namespace fenro::gmailUpload
