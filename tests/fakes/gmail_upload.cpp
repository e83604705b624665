/*
 * Splits a recorded multipart/related body into its parts and accepts it as an upload when there
 * are exactly two, the first being a JSON object. Any mismatch on the way gives no value, which
 * of() turns into an empty upload.
 */
#include "fakes/gmail_upload.h"

#include "fakes/scripted_http_service.h"

namespace fenro::test {

namespace {

// Takes the rest of the header after the marker, so the boundary has to be the last parameter.
// Surrounding quotes are removed: boundary="abc" gives abc.
std::optional<std::string> boundaryOf(const std::string& contentType)
{
    const std::string marker = "boundary=";
    const auto at = contentType.find(marker);
    if (contentType.rfind("multipart/related", 0) != 0 || at == std::string::npos)
        return std::nullopt;
    std::string boundary = contentType.substr(at + marker.size());
    if (boundary.size() >= 2 && boundary.front() == '"' && boundary.back() == '"')
        boundary = boundary.substr(1, boundary.size() - 2);
    return boundary;
}

// The content of each part: what follows its headers, up to the CRLF before
// the next delimiter.
std::vector<std::string> partsOf(const std::string& body, const std::string& boundary)
{
    const std::string delimiter = "--" + boundary;
    std::vector<std::string> parts;
    auto at = body.find(delimiter);
    while (at != std::string::npos) {
        const auto start = at + delimiter.size();
        // Two dashes right after the delimiter mark the closing one, after which no part follows.
        if (body.compare(start, 2, "--") == 0)
            break;
        const auto next = body.find("\r\n" + delimiter, start);
        if (next == std::string::npos)
            break;
        const auto headersEnd = body.find("\r\n\r\n", start);
        if (headersEnd == std::string::npos || headersEnd > next)
            break;
        parts.push_back(body.substr(headersEnd + 4, next - headersEnd - 4));
        // Skips the CRLF, so `at` points at the next delimiter's dashes again, as the loop
        // expects.
        at = next + 2;
    }
    return parts;
}

}  // namespace

std::optional<GmailUpload> GmailUpload::parse(const std::string& contentType, const std::string& body)
{
    const auto boundary = boundaryOf(contentType);
    if (!boundary)
        return std::nullopt;
    const auto parts = partsOf(body, *boundary);
    if (parts.size() != 2)
        return std::nullopt;
    // With exceptions turned off, invalid JSON gives a discarded value, which is not an object and
    // so fails the next check.
    auto metadata = nlohmann::ordered_json::parse(parts[0], nullptr, false);
    if (!metadata.is_object())
        return std::nullopt;
    return GmailUpload{.metadata = std::move(metadata), .message = QByteArray::fromStdString(parts[1])};
}

GmailUpload GmailUpload::of(const RecordedRequest& request)
{
    return parse(request.contentType, request.body).value_or(GmailUpload{});
}

}  // namespace fenro::test
