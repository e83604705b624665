/*
 * Turns handler results into JSON answers and reads the parts of requests that handlers need.
 * jsonBody and answerLibraryError both finish in sendError, so a body that does not parse and an
 * error raised by the HTTP library reach the client in the same shape, each with a fresh request
 * id. A handler that gets no value from jsonBody must simply return, because the answer is already
 * written.
 */
#include "envelope.h"

#include "bounded_server.h"
#include "credentials.h"

#include <cctype>

namespace fenro::platform_server {

void sendData(httplib::Response& response, const Json& data, int status)
{
    response.status = status;
    response.set_content(Json{{"data", data}}.dump(), "application/json");
}

void sendError(httplib::Response& response, int status, const std::string& code, const std::string& message)
{
    response.status = status;
    const Json error{{"code", code}, {"message", message}, {"request_id", newPublicId("req")}};
    response.set_content(Json{{"error", error}}.dump(), "application/json");
}

std::optional<Json> jsonBody(const httplib::Request& request, httplib::Response& response)
{
    // With exceptions turned off, malformed text comes back as a discarded value. Valid JSON that
    // is not an object, such as [1] or 7, is refused as well.
    Json body = Json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        sendError(response, 400, "invalid_request", "The request body must be a JSON object.");
        return std::nullopt;
    }
    return body;
}

std::string bearerToken(const httplib::Request& request)
{
    // The scheme name is case-insensitive; one or more spaces follow it.
    const std::string header = request.get_header_value("Authorization");
    const std::string scheme = "bearer";
    // The length check comes first so that header[6] exists: "Bearer" alone has 6 characters and
    // ends here.
    if (header.size() <= scheme.size() || header[scheme.size()] != ' ')
        return {};
    for (size_t i = 0; i < scheme.size(); ++i) {
        // tolower is undefined for negative values, which a plain char above 127 can be, hence the
        // cast.
        if (std::tolower(static_cast<unsigned char>(header[i])) != scheme[i])
            return {};
    }
    const size_t token = header.find_first_not_of(' ', scheme.size());
    return token == std::string::npos ? std::string() : header.substr(token);
}

namespace {

// The library answers malformed requests (400), too large bodies (413), too
// long addresses (414) and, here, too large heads (431) itself, with an
// empty body.
httplib::Server::HandlerResponse answerLibraryError(const httplib::Request&, httplib::Response& response)
{
    // A body means that a handler has written its own error, for example through sendError, and it
    // must not be overwritten.
    if (!response.body.empty())
        return httplib::Server::HandlerResponse::Unhandled;
    // Set before the switch, since it replaces whatever status the library chose.
    if (requestHeadTooLarge())
        response.status = 431;
    switch (response.status) {
    case 413:
        sendError(response, 413, "payload_too_large", "The request is too large.");
        break;
    case 414:
        sendError(response, 414, "uri_too_long", "The request address is too long.");
        break;
    case 431:
        sendError(response, 431, "headers_too_large", "The request headers are too large.");
        break;
    default:
        sendError(response, response.status, "invalid_request", "The request could not be read.");
        break;
    }
    return httplib::Server::HandlerResponse::Handled;
}

}  // namespace

void answerErrorsWithTheEnvelope(httplib::Server& server)
{
    server.set_error_handler(httplib::Server::HandlerWithResponse(answerLibraryError));
}

bool hasText(const Json& object, const char* key, size_t maxLength)
{
    const auto found = object.find(key);
    // The type test must precede get_ref, which throws when the value is not a string.
    return found != object.end() && found->is_string() && !found->get_ref<const std::string&>().empty()
           && found->get_ref<const std::string&>().size() <= maxLength;
}

}  // namespace fenro::platform_server
