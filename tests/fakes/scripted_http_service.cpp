/*
 * Answers HTTP requests from a table of scripted responses and keeps a record of each one. A batch
 * request is split up, and its calls take the same path through `respond` and `answer` as direct
 * requests. The mutex guards both the table and the record, because requests are handled on server
 * threads while the test scripts and inspects from its own.
 */
#include "fakes/scripted_http_service.h"

#include "fakes/batch_endpoints.h"

namespace fenro::test {

ScriptedHttpService::ScriptedHttpService()
{
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        const CallAnswerer answerCall = [this](const httplib::Request& call, httplib::Response& callResponse) {
            respond(call, callResponse);
        };
        if (request.path == gmailBatchPath)
            answerGoogleBatch(request, response, answerCall);
        else if (request.path == graphBatchPath)
            answerGraphBatch(request, response, answerCall);
        else
            respond(request, response);
    };
    // Every path goes to the one handler, and the routes are registered before the server starts.
    server_.routes().Get(".*", handler).Post(".*", handler).Patch(".*", handler).Put(".*", handler).Delete(".*", handler);
    server_.start();
}

void ScriptedHttpService::on(const std::string& method, const std::string& path, CannedResponse response)
{
    std::lock_guard lock(mutex_);
    routes_[method + " " + path].push_back(std::move(response));
}

void ScriptedHttpService::respond(const httplib::Request& request, httplib::Response& response)
{
    // `answer` returns a copy and has released the lock by now, so the response is filled in
    // without holding it.
    const CannedResponse canned = answer(request);
    response.status = canned.status;
    if (!canned.retryAfter.empty())
        response.set_header("Retry-After", canned.retryAfter);
    if (!canned.body.empty())
        response.set_content(canned.body, "application/json");
}

CannedResponse ScriptedHttpService::answer(const httplib::Request& request)
{
    std::lock_guard lock(mutex_);
    // Recorded before the route is looked up, so unscripted requests show up too.
    requests_.push_back(RecordedRequest{
        .method = request.method,
        .path = request.path,
        .target = request.target,
        .params = {request.params.begin(), request.params.end()},
        .authorization = request.get_header_value("Authorization"),
        .contentType = request.get_header_value("Content-Type"),
        .prefer = request.get_header_value("Prefer"),
        .body = request.body,
    });
    // The key leaves out the query, so requests that differ only in their parameters share one
    // queue; tests tell them apart by `target` or `params`.
    const auto route = routes_.find(request.method + " " + request.path);
    if (route == routes_.end() || route->second.empty())
        return {501, R"({"error":{"message":"unscripted"}})"};
    CannedResponse canned = route->second.front();
    // The last response stays in the queue. With A and B scripted, the answers run A, B, B and so
    // on.
    if (route->second.size() > 1)
        route->second.pop_front();
    return canned;
}

std::vector<RecordedRequest> ScriptedHttpService::requests()
{
    // Returns a copy, so the test can walk through it while further requests arrive.
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<std::string> ScriptedHttpService::calls()
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> calls;
    for (const auto& request : requests_)
        calls.push_back(request.method + " " + request.path);
    return calls;
}

}  // namespace fenro::test
