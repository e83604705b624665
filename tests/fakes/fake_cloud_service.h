#pragma once

#include "support/local_http_server.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>

namespace fenro::test {

// What the in-process fakes of Gmail and Graph share: a server on 127.0.0.1
// that checks the bearer token, waits the injected latency before each
// answer, throttles calls on request with 429 and Retry-After as both
// services do (a call inside a batch as well as a direct one), and counts
// requests, calls, batches and the most requests it had in flight at once.
class FakeCloudService {
public:
    FakeCloudService() = default;
    virtual ~FakeCloudService() = default;
    FakeCloudService(const FakeCloudService&) = delete;
    FakeCloudService& operator=(const FakeCloudService&) = delete;

    QString url() const { return server_.url(); }
    // Every answer waits this long first.
    void setLatency(std::chrono::milliseconds latency) { latency_ = latency; }
    // The next `count` calls answer 429 with "Retry-After: <seconds>".
    void throttleNext(int count, int retryAfterSeconds) { refuseCalls(0, count, 429, retryAfterSeconds); }
    // After `skip` more calls, the next `count` calls answer `status`, with
    // "Retry-After: <seconds>" when given.
    void refuseCalls(int skip, int count, int status, std::optional<int> retryAfterSeconds);

    // HTTP requests, a batch counting once.
    int requestCount() const { return requests_; }
    // Calls answered, each call inside a batch counting once.
    int callCount() const { return calls_; }
    int batchCount() const { return batches_; }
    int largestBatch() const { return largestBatch_; }
    int peakInFlight() const { return peakInFlight_; }
    // Requests and calls turned away by a documented limit of the service
    // (quota, concurrency), as opposed to refusals asked for by a test.
    int limitRefusals() const { return limitRefusals_; }

protected:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
    // Serves every method through `handler` after the shared checks; call
    // from the derived constructor.
    void serve(Handler handler);
    static void answerJson(httplib::Response& response, int status, const std::string& body);
    // Answers one call, direct or taken out of a batch, through the handler.
    void answerCall(const httplib::Request& call, httplib::Response& response);
    // Answers `request` and returns true when it is a batch request; the
    // derived service parses it and answers each call through answerCall.
    virtual bool answerBatch(const httplib::Request& request, httplib::Response& response);
    // Counts a batch of `calls` calls; none when it was refused whole.
    void countBatch(int calls);
    // Answers `call` and returns true when it is over the service's usage
    // limit; called for every call, direct or inside a batch.
    virtual bool overUsageLimit(const httplib::Request& call, httplib::Response& response);
    // How many of the mailbox's concurrent places `request` takes while it
    // runs; 0 when the service sets no concurrency limit.
    virtual int concurrencyPlaces(const httplib::Request& request);
    // The places a mailbox has; requests beyond answer 429 with Retry-After
    // through refuseConcurrent.
    virtual int concurrencyLimit() const { return 0; }
    virtual void refuseConcurrent(httplib::Response& response);
    // A request the service takes without a bearer token (an upload URL
    // that carries its own authorisation).
    virtual bool takesNoToken(const httplib::Request&) const { return false; }
    void countLimitRefusal() { ++limitRefusals_; }

    std::mutex mutex_;

private:
    bool refused(httplib::Response& response);

    LocalHttpServer server_;
    Handler handler_;
    std::atomic<std::chrono::milliseconds> latency_{std::chrono::milliseconds(0)};
    std::atomic<int> requests_ = 0;
    std::atomic<int> calls_ = 0;
    std::atomic<int> batches_ = 0;
    std::atomic<int> largestBatch_ = 0;
    std::atomic<int> inFlight_ = 0;
    std::atomic<int> peakInFlight_ = 0;
    std::atomic<int> limitRefusals_ = 0;
    int placesInUse_ = 0;
    int refusalsToSkip_ = 0;
    int refusalsLeft_ = 0;
    int refusalStatus_ = 429;
    std::optional<int> retryAfterSeconds_;
};

}  // namespace fenro::test
