/*
 * Answers batch requests for the in-process fakes. Both endpoints take the same course: check the
 * envelope, refuse it whole with a 400 and a return of 0, or else rebuild each entry as a request
 * of its own, pass it to `answerCall` and gather the answers under an outer 200. An error in a
 * single call stays in that call's answer and does not stop the rest. The Google side walks
 * multipart text with a position that headerLines() moves forward; the Graph side works on parsed
 * JSON.
 */
#include "fakes/batch_endpoints.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <sstream>

namespace fenro::test {
namespace {

using Json = nlohmann::ordered_json;

void answerJson(httplib::Response& response, int status, const std::string& body)
{
    response.status = status;
    response.set_content(body, "application/json");
}

// A request for the call `method` `target` (a path with its query), as the
// server would have parsed it had it come alone.
httplib::Request callOf(const std::string& method, const std::string& target)
{
    httplib::Request call;
    call.method = method;
    call.target = target;
    const auto query = target.find('?');
    // The path is decoded and loses its query, while `target` stays raw: "/a%20b?x=1" gives the
    // path "/a b" and the parameter x=1. The `false` keeps a "+" in the path as it is.
    call.path = httplib::detail::decode_url(target.substr(0, query), false);
    if (query != std::string::npos)
        httplib::detail::parse_query_text(target.substr(query + 1), call.params);
    return call;
}

std::string invalidArgument(const std::string& message)
{
    return Json{{"error", {{"code", 400}, {"message", message}, {"status", "INVALID_ARGUMENT"}}}}.dump();
}

// A batch of exactly 100 calls passes; 101 are refused.
constexpr std::size_t maxGoogleCalls = 100;

// The headers up to the first empty line of `text` from `at`; `at` moves past
// that line.
httplib::Headers headerLines(const std::string& text, std::size_t& at)
{
    httplib::Headers headers;
    while (at < text.size()) {
        auto end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        // Ends one past the text when the last line has no line break, so a caller must limit `at`
        // before cutting from it.
        at = end + 1;
        // Lines may end in "\r\n" or in "\n" alone.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            break;
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        // Skips the spaces after the colon: in "Content-ID: <a>" the colon is at 10 and the value
        // starts at 12. A header with nothing but spaces gets an empty value.
        const auto value = line.find_first_not_of(' ', colon + 1);
        headers.emplace(line.substr(0, colon), value == std::string::npos ? "" : line.substr(value));
    }
    return headers;
}

// Returns an empty string when the type is not multipart/mixed or names no boundary.
// `multipart/mixed; boundary="b1"; x=y` gives b1: cut at the semicolon first, then stripped of its
// quotes.
std::string boundaryOf(const std::string& contentType)
{
    const std::string key = "boundary=";
    const auto at = contentType.find(key);
    if (contentType.rfind("multipart/mixed", 0) != 0 || at == std::string::npos)
        return {};
    std::string boundary = contentType.substr(at + key.size());
    boundary = boundary.substr(0, boundary.find(';'));
    if (boundary.size() >= 2 && boundary.front() == '"' && boundary.back() == '"')
        boundary = boundary.substr(1, boundary.size() - 2);
    return boundary;
}

// The parts of a multipart body, each from the line after its delimiter;
// none when the closing delimiter is missing.
std::vector<std::string> partsOf(const std::string& body, const std::string& boundary)
{
    const std::string delimiter = "--" + boundary;
    std::vector<std::string> parts;
    auto at = body.find(delimiter);
    while (at != std::string::npos) {
        const auto start = at + delimiter.size();
        // The closing delimiter is the only way out that yields parts. A body holding nothing else
        // yields none, which the caller refuses too.
        if (body.compare(start, 2, "--") == 0)
            return parts;
        const auto next = body.find(delimiter, start);
        const auto content = body.find('\n', start);
        if (next == std::string::npos || content == std::string::npos || content > next)
            return {};
        // With boundary b, "--b\r\nX\r\n--b--" has its first line break at 4 and the next
        // delimiter at 8, so the part is the 3 characters "X\r\n". The line break before a
        // delimiter stays in the part.
        parts.push_back(body.substr(content + 1, next - content - 1));
        at = next;
    }
    return {};
}

std::string reasonOf(int status)
{
    return status >= 200 && status <= 299 ? "OK" : status == 404 ? "Not Found" : "Error";
}

// The refusal text in answerGraphBatch() spells this number out, so the two have to change
// together.
constexpr std::size_t maxGraphCalls = 20;

std::string badRequest(const std::string& message)
{
    return nlohmann::ordered_json{{"error", {{"code", "BadRequest"}, {"message", message}}}}.dump();
}

// Every entry names a text id, method and url, and the ids differ.
bool wellFormed(const nlohmann::ordered_json& requests)
{
    std::set<std::string> ids;
    for (const auto& entry : requests) {
        // The order matters: value() throws on anything but an object, and the id is read as text
        // only after it is known to be text. A missing field falls back to null and fails the text
        // check; a repeated id fails the insert.
        if (!entry.is_object() || !entry.value("id", nlohmann::ordered_json()).is_string()
            || !entry.value("method", nlohmann::ordered_json()).is_string()
            || !entry.value("url", nlohmann::ordered_json()).is_string()
            || !ids.insert(entry.at("id").get<std::string>()).second)
            return false;
        // A body must say its type.
        if (entry.contains("body")
            && !entry.value("headers", nlohmann::ordered_json::object()).contains("Content-Type"))
            return false;
    }
    return true;
}

// The answer to one entry of a batch's "requests".
Json graphResponse(const Json& entry, const httplib::Request& batch, const CallAnswerer& answerCall)
{
    const std::string url = entry.at("url").get<std::string>();
    httplib::Response answer;
    // A bad URL spoils this entry alone. A good one is put below the version root: "/me/messages"
    // becomes "/v1.0/me/messages".
    if (url.rfind("/", 0) != 0) {
        answerJson(answer, 400, badRequest("Invalid request URL."));
    } else {
        httplib::Request call = callOf(entry.at("method").get<std::string>(), "/v1.0" + url);
        call.headers.emplace("Authorization", batch.get_header_value("Authorization"));
        // Kept in a local because items() merely refers to the object, which has to outlive the
        // loop.
        const Json headers = entry.value("headers", Json::object());
        for (const auto& [name, value] : headers.items())
            call.headers.emplace(name, value.get<std::string>());
        if (entry.contains("body"))
            call.body = entry.at("body").dump();
        answerCall(call, answer);
    }
    Json headers{{"Content-Type", "application/json"}};
    // Of the headers the call was answered with, Retry-After alone is carried over.
    if (answer.has_header("Retry-After"))
        headers["Retry-After"] = answer.get_header_value("Retry-After");
    Json result{{"id", entry.at("id")}, {"status", answer.status}, {"headers", std::move(headers)}};
    // An empty answer leaves "body" out altogether. Any other has to be JSON, since parse() throws
    // on the rest.
    if (!answer.body.empty())
        result["body"] = Json::parse(answer.body);
    return result;
}

}  // namespace

int answerGoogleBatch(const httplib::Request& request, httplib::Response& response, const CallAnswerer& answerCall)
{
    const std::string boundary = boundaryOf(request.get_header_value("Content-Type"));
    // A wrong method, a missing boundary and a broken multipart body all end as an empty list, so
    // one check refuses them.
    const std::vector<std::string> parts =
        request.method == "POST" && !boundary.empty() ? partsOf(request.body, boundary) : std::vector<std::string>{};
    if (parts.empty()) {
        answerJson(response, 400, invalidArgument("Invalid batch request"));
        return 0;
    }
    if (parts.size() > maxGoogleCalls) {
        const std::string message = "Inner request count exceeds the limit. Received: " + std::to_string(parts.size())
                                    + ", Limit: " + std::to_string(maxGoogleCalls);
        answerJson(response, 400, invalidArgument(message));
        return 0;
    }
    const std::string answerBoundary = "batch_fake_answer";
    std::string answer;
    for (const std::string& part : parts) {
        std::size_t at = 0;
        // A part is read in layers, with `at` moving past each: the part's headers, the request
        // line, the call's own headers, then the body.
        const httplib::Headers partHeaders = headerLines(part, at);
        const auto contentType = partHeaders.find("Content-Type");
        if (contentType == partHeaders.end() || contentType->second != "application/http") {
            answerJson(response, 400, invalidArgument("Invalid batch part"));
            return 0;
        }
        const auto lineEnd = part.find('\n', at);
        // Reading by words drops the HTTP version and a trailing "\r". A line without a target
        // leaves it empty, which is caught below.
        std::istringstream requestLine(part.substr(at, lineEnd - at));
        std::string method, target;
        requestLine >> method >> target;
        at = lineEnd == std::string::npos ? part.size() : lineEnd + 1;
        httplib::Response callResponse;
        if (target.empty() || target.front() != '/') {
            answerJson(callResponse, 400, invalidArgument("Invalid request path"));
        } else {
            httplib::Request call = callOf(method, target);
            // The outer Content-* headers describe the multipart envelope, not the call, so they
            // are left behind.
            for (const auto& [name, value] : request.headers) {
                if (name.rfind("Content-", 0) != 0)
                    call.headers.emplace(name, value);
            }
            for (const auto& [name, value] : headerLines(part, at)) {
                // Headers is a multimap, so without the erase the outer value would stay beside
                // the call's own.
                call.headers.erase(name);
                call.headers.emplace(name, value);
            }
            // headerLines() can leave `at` one past the end, where substr() would throw.
            call.body = part.substr(std::min(at, part.size()));
            answerCall(call, callResponse);
        }
        const auto id = partHeaders.find("Content-ID");
        std::string contentId = id == partHeaders.end() ? "" : id->second;
        // Strips the angle brackets, so <a1> is answered as <response-a1>.
        if (contentId.size() >= 2 && contentId.front() == '<')
            contentId = contentId.substr(1, contentId.size() - 2);
        answer += "--" + answerBoundary + "\r\nContent-Type: application/http\r\nContent-ID: <response-" + contentId
                  + ">\r\n\r\nHTTP/1.1 " + std::to_string(callResponse.status) + " " + reasonOf(callResponse.status)
                  + "\r\nContent-Type: application/json; charset=UTF-8\r\n";
        if (callResponse.has_header("Retry-After"))
            answer += "Retry-After: " + callResponse.get_header_value("Retry-After") + "\r\n";
        answer += "\r\n" + callResponse.body + "\r\n";
    }
    answer += "--" + answerBoundary + "--\r\n";
    response.status = 200;
    response.set_content(answer, "multipart/mixed; boundary=" + answerBoundary);
    return int(parts.size());
}

int answerGraphBatch(const httplib::Request& request, httplib::Response& response, const CallAnswerer& answerCall)
{
    // With exceptions off, bad JSON gives a discarded value, which fails the object check below.
    const Json body = Json::parse(request.body, nullptr, false);
    // Compared as a prefix, so a charset after the type is accepted.
    const bool json = request.get_header_value("Content-Type").rfind("application/json", 0) == 0;
    if (request.method != "POST" || !json || !body.is_object() || !body.contains("requests")
        || !body.at("requests").is_array() || !wellFormed(body.at("requests"))) {
        answerJson(response, 400, badRequest("Invalid batch payload format."));
        return 0;
    }
    const Json& requests = body.at("requests");
    if (requests.size() > maxGraphCalls) {
        answerJson(response, 400, badRequest("Batch request steps exceed the maximum of 20."));
        return 0;
    }
    Json responses = Json::array();
    // Calls are also run last to first: ids 1, 2, 3 are run and answered as 3, 2, 1. A client has
    // to match answers by id, and no call may count on one listed before it.
    for (auto entry = requests.rbegin(); entry != requests.rend(); ++entry)
        responses.push_back(graphResponse(*entry, request, answerCall));
    answerJson(response, 200, Json{{"responses", std::move(responses)}}.dump());
    return int(requests.size());
}

}  // namespace fenro::test
