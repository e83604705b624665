#pragma once

#include <QByteArray>

#include <chrono>
#include <optional>

namespace fenro {

// When a request the server turned away is tried again: at most
// `maxAttempts` tries in all, each after the delay the server's Retry-After
// asked for, or after a doubling back-off (1, 2, 4 s) when it named none.
class RetryPolicy {
public:
    static constexpr int maxAttempts = 4;
    // The longest wait a Retry-After header can ask for before a new try.
    static constexpr int maxRetryDelaySeconds = 60;

    // The wait before the next try.
    std::chrono::seconds nextDelay(std::optional<int> retryAfterSeconds);

private:
    std::chrono::seconds backOff_{1};
};

// The delay of a Retry-After value given in seconds, capped at
// `RetryPolicy::maxRetryDelaySeconds`; a date or anything else counts as none.
std::optional<int> retryAfterSeconds(const QByteArray& value);

}  // namespace fenro
