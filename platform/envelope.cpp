#include "envelope.h"

#include "credentials.h"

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
    Json body = Json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        sendError(response, 400, "invalid_request", "The request body must be a JSON object.");
        return std::nullopt;
    }
    return body;
}

std::string bearerToken(const httplib::Request& request)
{
    const std::string header = request.get_header_value("Authorization");
    const std::string scheme = "Bearer ";
    if (header.compare(0, scheme.size(), scheme) != 0)
        return {};
    return header.substr(scheme.size());
}

bool hasText(const Json& object, const char* key, size_t maxLength)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string() && !found->get_ref<const std::string&>().empty()
           && found->get_ref<const std::string&>().size() <= maxLength;
}

}  // namespace fenro::platform_server
