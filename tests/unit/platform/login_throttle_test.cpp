#include "login_throttle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace fenro::platform_server {
namespace {

using namespace std::chrono_literals;

// A burst of sign-ins at once, as a script would send them: the check and
// the count are one step, so no more attempts are let through to a password
// check than the limit allows.
TEST(LoginThrottle, ABurstOfAttemptsAtOnceGetsNoMoreChecksThanTheLimit)
{
    LoginThrottle throttle(5, 1s, 300s);
    const auto now = LoginThrottle::Clock::now();
    std::atomic<int> admitted = 0;
    std::vector<std::thread> attempts;
    for (int i = 0; i < 200; ++i) {
        attempts.emplace_back([&] {
            if (throttle.admit("ann@example.test", now).count() == 0)
                ++admitted;
        });
    }
    for (std::thread& attempt : attempts)
        attempt.join();
    EXPECT_EQ(admitted.load(), 5);
    EXPECT_GT(throttle.waitFor("ann@example.test", now).count(), 0);
}

TEST(LoginThrottle, AnAttemptThatSucceededIsTakenBack)
{
    LoginThrottle throttle(5, 1s, 300s);
    const auto now = LoginThrottle::Clock::now();
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(throttle.admit("127.0.0.1", now).count(), 0) << i;
        throttle.withdrawAttempt("127.0.0.1");
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(throttle.admit("127.0.0.1", now).count(), 0) << i;
    EXPECT_GT(throttle.admit("127.0.0.1", now).count(), 0);
}

}  // namespace
}  // namespace fenro::platform_server
