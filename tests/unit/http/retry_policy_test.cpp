/*
 * Checks how long a failed HTTP call waits before its next try and whether it should be tried
 * again at all. The server's own wish is parsed to whole seconds or to nothing, and that optional
 * number then feeds the delay. A separate check reads status and body to tell throttling from
 * other errors.
 */
#include "net/retry_policy.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

using namespace std::chrono_literals;

TEST(RetryPolicy, WaitsAsLongAsTheServerAsksHoweverLong)
{
    EXPECT_EQ(retryAfterSeconds("120"), 120);
    EXPECT_EQ(retryAfterSeconds(" 3600 "), 3600);
    EXPECT_EQ(retryAfterSeconds("Wed, 21 Oct 2015 07:28:00 GMT"), std::nullopt);
    EXPECT_EQ(retryAfterSeconds("-1"), std::nullopt);

    RetryPolicy retries;
    // The server's wait is taken as it stands: 300 s is well past the 64 s at which the policy's
    // own doubling stops.
    EXPECT_EQ(retries.nextDelay(300), 300s);
}

TEST(RetryPolicy, BacksOffByDoublingUpToItsLongestWait)
{
    // One object serves the nine calls because the doubling is state kept between them; a new
    // object would start again at 1 s.
    RetryPolicy retries;
    std::vector<std::chrono::seconds> delays;
    for (int attempt = 0; attempt < 9; ++attempt)
        delays.push_back(retries.nextDelay(std::nullopt));
    EXPECT_EQ(delays, (std::vector<std::chrono::seconds>{1s, 2s, 4s, 8s, 16s, 32s, 64s, 64s, 64s}));
}

// Gmail answers its usage limits with 403 and a reason; any other 403 is a
// refusal for good.
TEST(RetryPolicy, TellsThrottlingFromRefusal)
{
    const auto usage = [](const char* reason) {
        return QByteArray(R"({"error":{"code":403,"errors":[{"domain":"usageLimits","reason":")") + reason +
               R"("}],"status":"PERMISSION_DENIED"}})";
    };
    const struct {
        int status;
        QByteArray body;
        bool throttled;
    } cases[] = {
        {429, "", true},
        {503, "", true},
        {403, usage("userRateLimitExceeded"), true},
        {403, usage("rateLimitExceeded"), true},
        {403, usage("insufficientPermissions"), false},
        {403, R"({"error":{"code":403,"message":"Forbidden"}})", false},
        {403, "not json", false},
        {400, usage("rateLimitExceeded"), false},
        {500, "", false},
    };
    // The reason in the body counts at 403 but not at 400, and 429 and 503 need no body.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.body.toStdString());
        EXPECT_EQ(isThrottledAnswer(test.status, test.body), test.throttled) << test.status;
    }
}

}  // namespace
}  // namespace fenro
