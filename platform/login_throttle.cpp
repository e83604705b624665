/*
 * Keeps a failure count and the time of the last failure per key, and derives the wait from them
 * on demand. The methods ending in Locked, and forgetStale, expect the caller to hold `mutex_`;
 * the public ones take it once and then call them.
 */
#include "login_throttle.h"

#include <algorithm>

namespace fenro::platform_server {

namespace {

constexpr std::size_t trackedKeysBeforeCleanup = 100000;

}  // namespace

LoginThrottle::LoginThrottle(int freeFailures, std::chrono::seconds firstDelay, std::chrono::seconds longestDelay)
    : freeFailures_(freeFailures), firstDelay_(firstDelay), longestDelay_(longestDelay)
{
}

// With 5 free failures, 1 second and 15 minutes: 4 failures give no wait, 5 give 1 second, 6 give
// 2, 14 give 512, and 15 would give 1024 but are capped at 900.
std::chrono::seconds LoginThrottle::delayAfter(int failures) const
{
    if (failures < freeFailures_)
        return std::chrono::seconds(0);
    // The cap on the exponent keeps the shift within 64 bits however high the count climbs.
    const int doublings = std::min(failures - freeFailures_, 30);
    return std::min(longestDelay_, firstDelay_ * (std::int64_t(1) << doublings));
}

std::chrono::seconds LoginThrottle::waitFor(const std::string& key, Clock::time_point now) const
{
    std::lock_guard lock(mutex_);
    return waitLocked(key, now);
}

std::chrono::seconds LoginThrottle::admit(const std::string& key, Clock::time_point now)
{
    std::lock_guard lock(mutex_);
    const std::chrono::seconds wait = waitLocked(key, now);
    if (wait.count() == 0)
        recordFailureLocked(key, now);
    return wait;
}

std::chrono::seconds LoginThrottle::waitLocked(const std::string& key, Clock::time_point now) const
{
    const auto found = failures_.find(key);
    if (found == failures_.end())
        return std::chrono::seconds(0);
    const auto allowedAt = found->second.last + delayAfter(found->second.count);
    if (allowedAt <= now)
        return std::chrono::seconds(0);
    // Rounded up, so a client that waits this long is let in.
    return std::chrono::ceil<std::chrono::seconds>(allowedAt - now);
}

void LoginThrottle::recordFailure(const std::string& key, Clock::time_point now)
{
    std::lock_guard lock(mutex_);
    recordFailureLocked(key, now);
}

void LoginThrottle::recordFailureLocked(const std::string& key, Clock::time_point now)
{
    // Must run before the reference below is taken, since the sweep may erase the very entry it
    // would refer to.
    if (failures_.size() >= trackedKeysBeforeCleanup)
        forgetStale(now);
    Failures& failures = failures_[key];
    // Failures long past are forgiven.
    if (now - failures.last > longestDelay_)
        failures.count = 0;
    ++failures.count;
    failures.last = now;
}

void LoginThrottle::recordSuccess(const std::string& key)
{
    std::lock_guard lock(mutex_);
    failures_.erase(key);
}

void LoginThrottle::withdrawAttempt(const std::string& key)
{
    std::lock_guard lock(mutex_);
    const auto found = failures_.find(key);
    // The decrement happens inside the condition, and only for a key that is still tracked; a
    // count that reaches zero drops the entry.
    if (found != failures_.end() && --found->second.count <= 0)
        failures_.erase(found);
}

void LoginThrottle::forgetStale(Clock::time_point now)
{
    std::erase_if(failures_, [&](const auto& entry) { return entry.second.last + longestDelay_ < now; });
}

}  // namespace fenro::platform_server
