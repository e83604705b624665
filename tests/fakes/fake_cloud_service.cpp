/*
 * Runs an in-process HTTP server that puts each request through concurrency, token and batch
 * checks before the handler given to serve sees it. Single calls go through answerCall, which
 * applies the refusals set by refuseCalls and then the usage limit. The virtual hooks by default
 * set no limits and know no batches; a subclass overrides them to act like one service. Requests
 * may run on several threads, so the refusal plan and places in use are kept under mutex_.
 */
#include "fakes/fake_cloud_service.h"

#include <thread>

namespace fenro::test {

void FakeCloudService::refuseCalls(int skip, int count, int status, std::optional<int> retryAfterSeconds)
{
    std::lock_guard lock(mutex_);
    refusalsToSkip_ = skip;
    refusalsLeft_ = count;
    refusalStatus_ = status;
    retryAfterSeconds_ = retryAfterSeconds;
}

bool FakeCloudService::refused(httplib::Response& response)
{
    std::lock_guard lock(mutex_);
    if (refusalsLeft_ == 0)
        return false;
    // Calls let through are used up before refusals: with skip 2 and count 1, calls one and two
    // pass, the third is refused and the fourth passes.
    if (refusalsToSkip_ > 0) {
        --refusalsToSkip_;
        return false;
    }
    --refusalsLeft_;
    if (retryAfterSeconds_)
        response.set_header("Retry-After", std::to_string(*retryAfterSeconds_));
    const std::string message = refusalStatus_ == 429 ? "Too many requests" : "Backend error";
    answerJson(response, refusalStatus_,
               R"({"error":{"code":)" + std::to_string(refusalStatus_) + R"(,"message":")" + message + R"("}})");
    return true;
}

void FakeCloudService::answerJson(httplib::Response& response, int status, const std::string& body)
{
    response.status = status;
    response.set_content(body, "application/json");
}

void FakeCloudService::answerCall(const httplib::Request& call, httplib::Response& response)
{
    ++calls_;
    if (refused(response))
        return;
    if (overUsageLimit(call, response)) {
        countLimitRefusal();
        return;
    }
    handler_(call, response);
}

// An override that returns true must have filled the response, as answerCall then stops without
// running the handler.
bool FakeCloudService::overUsageLimit(const httplib::Request&, httplib::Response&)
{
    return false;
}

int FakeCloudService::concurrencyPlaces(const httplib::Request&)
{
    return 0;
}

void FakeCloudService::refuseConcurrent(httplib::Response& response)
{
    response.set_header("Retry-After", "1");
    answerJson(response, 429, R"({"error":{"code":429,"message":"Too many concurrent requests"}})");
}

bool FakeCloudService::answerBatch(const httplib::Request&, httplib::Response&)
{
    return false;
}

void FakeCloudService::countBatch(int calls)
{
    if (calls == 0)
        return;
    ++batches_;
    // Raises the maximum without a lock. A failed exchange reloads `largest`, so the loop ends
    // once this thread has stored its value or another has stored one at least as large.
    for (int largest = largestBatch_; calls > largest && !largestBatch_.compare_exchange_weak(largest, calls);) {
    }
}

void FakeCloudService::serve(Handler handler)
{
    handler_ = std::move(handler);
    auto checked = [this](const httplib::Request& request, httplib::Response& response) {
        ++requests_;
        const int now = ++inFlight_;
        for (int peak = peakInFlight_; now > peak && !peakInFlight_.compare_exchange_weak(peak, now);) {
        }
        const int places = concurrencyPlaces(request);
        bool admitted = true;
        {
            std::lock_guard lock(mutex_);
            // A request that needs no places gets in even when the limit is reached. With a limit
            // of 4 and 3 in use, one needing 2 is refused.
            admitted = placesInUse_ + places <= concurrencyLimit() || places == 0;
            if (admitted)
                placesInUse_ += places;
        }
        // Sleeps outside the lock but with the places still held, so that requests sent together
        // really overlap.
        std::this_thread::sleep_for(latency_.load());
        const std::string authorization = request.get_header_value("Authorization");
        if (!admitted) {
            countLimitRefusal();
            refuseConcurrent(response);
        } else if (!takesNoToken(request) && (authorization.rfind("Bearer ", 0) != 0 || authorization.size() == 7)) {
            answerJson(response, 401,
                       R"({"error":{"code":401,"message":"Request had invalid authentication credentials."}})");
        } else if (!answerBatch(request, response)) {
            answerCall(request, response);
        }
        if (admitted) {
            std::lock_guard lock(mutex_);
            placesInUse_ -= places;
        }
        --inFlight_;
    };
    server_.routes().Get(".*", checked).Post(".*", checked).Put(".*", checked).Patch(".*", checked).Delete(".*", checked);
    server_.start();
}

}  // namespace fenro::test
