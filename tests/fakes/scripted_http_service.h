#pragma once

#include "support/local_http_server.h"

#include <QString>

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace fenro::test {

// One request as the service received it.
struct RecordedRequest {
    std::string method{};
    std::string path{};
    // The request target as sent: path and query, still encoded.
    std::string target{};
    std::multimap<std::string, std::string> params{};
    std::string authorization{};
    std::string contentType{};
    std::string prefer{};
    std::string body{};

    std::string param(const std::string& name) const
    {
        const auto found = params.find(name);
        return found == params.end() ? std::string() : found->second;
    }
};

struct CannedResponse {
    int status = 200;
    std::string body{};
    // Sent as the Retry-After header when not empty.
    std::string retryAfter{};
};

// A REST service on 127.0.0.1 in the test's process that answers each route
// ("METHOD /path") with scripted responses and records every request. The
// responses of a route are given out in order; the last one repeats. An
// unscripted route answers 501. A request to Gmail's or Graph's batch
// endpoint is answered call by call, each call recorded as if sent alone.
class ScriptedHttpService {
public:
    ScriptedHttpService();

    QString url() const { return server_.url(); }
    void on(const std::string& method, const std::string& path, CannedResponse response);
    std::vector<RecordedRequest> requests();
    // "METHOD /path" of every request, in order.
    std::vector<std::string> calls();

private:
    void respond(const httplib::Request& request, httplib::Response& response);
    CannedResponse answer(const httplib::Request& request);

    LocalHttpServer server_;
    std::mutex mutex_;
    std::map<std::string, std::deque<CannedResponse>> routes_;
    std::vector<RecordedRequest> requests_;
};

}  // namespace fenro::test
