#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// The platform's JSON envelope: {"data": ...} on success and
// {"error": {"code", "message", "request_id"}} on failure.
namespace fenro::platform_server {

using Json = nlohmann::ordered_json;

void sendData(httplib::Response& response, const Json& data, int status = 200);
void sendError(httplib::Response& response, int status, const std::string& code, const std::string& message);

// The request's JSON object body, or none after answering 400.
std::optional<Json> jsonBody(const httplib::Request& request, httplib::Response& response);
// The token of an "Authorization: Bearer …" header (the scheme in any letter
// case), or "".
std::string bearerToken(const httplib::Request& request);
// Gives the answers the HTTP library makes itself (400, 413, 414, ...) the
// error envelope.
void answerErrorsWithTheEnvelope(httplib::Server& server);
// Whether `object` holds a non-empty text at `key` of at most `maxLength` bytes.
bool hasText(const Json& object, const char* key, size_t maxLength);

}  // namespace fenro::platform_server
