#pragma once

#include "support/local_http_server.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

namespace fenro::test {

// What the in-process fakes of Gmail and Graph share: a server on 127.0.0.1
// that checks the bearer token, waits the injected latency before each
// answer, throttles on request with 429 and Retry-After as both services do,
// and counts requests and the most it had in flight at once.
class FakeCloudService {
public:
    FakeCloudService() = default;
    virtual ~FakeCloudService() = default;
    FakeCloudService(const FakeCloudService&) = delete;
    FakeCloudService& operator=(const FakeCloudService&) = delete;

    QString url() const { return server_.url(); }
    // Every answer waits this long first.
    void setLatency(std::chrono::milliseconds latency) { latency_ = latency; }
    // The next `count` requests answer 429 with "Retry-After: <seconds>".
    void throttleNext(int count, int retryAfterSeconds);

    int requestCount() const { return requests_; }
    int peakInFlight() const { return peakInFlight_; }

protected:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
    // Serves every method through `handler` after the shared checks; call
    // from the derived constructor.
    void serve(Handler handler);
    static void answerJson(httplib::Response& response, int status, const std::string& body);

    std::mutex mutex_;

private:
    bool throttled(httplib::Response& response);

    LocalHttpServer server_;
    std::atomic<std::chrono::milliseconds> latency_{std::chrono::milliseconds(0)};
    std::atomic<int> requests_ = 0;
    std::atomic<int> inFlight_ = 0;
    std::atomic<int> peakInFlight_ = 0;
    int throttledLeft_ = 0;
    int retryAfterSeconds_ = 0;
};

}  // namespace fenro::test
