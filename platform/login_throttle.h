#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace fenro::platform_server {

// Failed sign-ins counted per key (an account's address, a client's network
// address). After `freeFailures` failures in a row each further attempt
// waits: `firstDelay`, then twice as long after every new failure, at most
// `longestDelay`. A success clears the key; a failure more than
// `longestDelay` after the one before starts the count again.
class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;

    LoginThrottle(int freeFailures, std::chrono::seconds firstDelay, std::chrono::seconds longestDelay);

    // How long the key must still wait before it may try again; zero when it may now.
    std::chrono::seconds waitFor(const std::string& key, Clock::time_point now) const;
    // In one step: the wait as waitFor gives it, and when there is none, the
    // attempt counted as a failure until recordSuccess clears it. So a burst
    // of attempts at once is let through no further than one at a time.
    std::chrono::seconds admit(const std::string& key, Clock::time_point now);
    void recordFailure(const std::string& key, Clock::time_point now);
    void recordSuccess(const std::string& key);
    // Takes back one admitted attempt that did not fail, leaving the key's
    // other failures counted.
    void withdrawAttempt(const std::string& key);

private:
    struct Failures {
        int count = 0;
        Clock::time_point last{};
    };

    std::chrono::seconds delayAfter(int failures) const;
    std::chrono::seconds waitLocked(const std::string& key, Clock::time_point now) const;
    void recordFailureLocked(const std::string& key, Clock::time_point now);
    // Forgets keys whose delay has long passed once many are tracked, so a
    // flood of made-up addresses cannot grow the table without end.
    void forgetStale(Clock::time_point now);

    const int freeFailures_;
    const std::chrono::seconds firstDelay_;
    const std::chrono::seconds longestDelay_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Failures> failures_;
};

}  // namespace fenro::platform_server
