#pragma once

#include <QByteArray>
#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>

namespace fenro {

// When a request the server turned away is tried again: at most
// `maxAttempts` tries in all, each after the delay the server's Retry-After
// asked for, however long, or after a doubling back-off (1, 2, 4 … s, at
// most `maxBackOff`) when it named none.
class RetryPolicy {
public:
    static constexpr int maxAttempts = 8;
    static constexpr std::chrono::seconds maxBackOff{64};

    // The wait before the next try.
    std::chrono::seconds nextDelay(std::optional<int> retryAfterSeconds);

private:
    std::chrono::seconds backOff_{1};
};

// The delay of a Retry-After value given in seconds; a date or anything else
// counts as none.
std::optional<int> retryAfterSeconds(const QByteArray& value);

// Whether an answer turns the request away for now, unprocessed: 429, 503,
// and Google's 403 whose reason is a usage limit ("rateLimitExceeded",
// "userRateLimitExceeded"), which its documentation asks clients to retry
// with exponential back-off. `body` is the answer's JSON body.
bool isThrottledAnswer(int status, const QByteArray& body);
bool isThrottledAnswer(int status, const std::optional<nlohmann::ordered_json>& body);

}  // namespace fenro
