#pragma once

#include <QByteArray>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace fenro::test {

struct RecordedRequest;

// One multipart upload to Gmail's /upload/ endpoints as the service reads
// it (developers.google.com/gmail/api/guides/uploads#multipart): a
// multipart/related body of the JSON metadata and then the media.
struct GmailUpload {
    nlohmann::ordered_json metadata = nlohmann::ordered_json::object();
    QByteArray message{};

    // None when the body is not such an upload.
    static std::optional<GmailUpload> parse(const std::string& contentType, const std::string& body);
    // The upload a scripted service received; an unreadable one is empty.
    static GmailUpload of(const RecordedRequest& request);
};

}  // namespace fenro::test
