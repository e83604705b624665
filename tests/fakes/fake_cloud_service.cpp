#include "fakes/fake_cloud_service.h"

#include <thread>

namespace fenro::test {

void FakeCloudService::throttleNext(int count, int retryAfterSeconds)
{
    std::lock_guard lock(mutex_);
    throttledLeft_ = count;
    retryAfterSeconds_ = retryAfterSeconds;
}

bool FakeCloudService::throttled(httplib::Response& response)
{
    std::lock_guard lock(mutex_);
    if (throttledLeft_ == 0)
        return false;
    --throttledLeft_;
    response.set_header("Retry-After", std::to_string(retryAfterSeconds_));
    answerJson(response, 429, R"({"error":{"code":429,"message":"Too many requests"}})");
    return true;
}

void FakeCloudService::answerJson(httplib::Response& response, int status, const std::string& body)
{
    response.status = status;
    response.set_content(body, "application/json");
}

void FakeCloudService::serve(Handler handler)
{
    auto checked = [this, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
        ++requests_;
        const int now = ++inFlight_;
        for (int peak = peakInFlight_; now > peak && !peakInFlight_.compare_exchange_weak(peak, now);) {
        }
        std::this_thread::sleep_for(latency_.load());
        const std::string authorization = request.get_header_value("Authorization");
        if (authorization.rfind("Bearer ", 0) != 0 || authorization.size() == 7)
            answerJson(response, 401,
                       R"({"error":{"code":401,"message":"Request had invalid authentication credentials."}})");
        else if (!throttled(response))
            handler(request, response);
        --inFlight_;
    };
    server_.routes().Get(".*", checked).Post(".*", checked).Patch(".*", checked).Delete(".*", checked);
    server_.start();
}

}  // namespace fenro::test
