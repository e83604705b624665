/*
 * Decides whether an answer counts as throttled and how long to wait before the next try. Only a
 * 403 needs its JSON body for this, which the byte overload parses before it calls the other one.
 */
#include "net/retry_policy.h"

#include "parsers/json_fields.h"

#include <algorithm>

namespace fenro {

namespace {

constexpr int forbidden = 403;

// Google's error bodies list their reasons under "error" -> "errors".
bool namesAUsageLimit(const std::optional<json::Json>& body)
{
    if (!body || !body->is_object() || !body->contains("error") || !body->at("error").is_object())
        return false;
    const auto& error = body->at("error");
    const auto reasons = error.find("errors");
    if (reasons == error.end() || !reasons->is_array())
        return false;
    return std::any_of(reasons->begin(), reasons->end(), [](const auto& entry) {
        // An entry without a usable reason gives no value, which equals neither name.
        const auto reason = entry.is_object() ? json::optionalText(entry, "reason") : std::nullopt;
        return reason == QLatin1String("rateLimitExceeded") || reason == QLatin1String("userRateLimitExceeded");
    });
}

}  // namespace

std::chrono::seconds RetryPolicy::nextDelay(std::optional<int> retryAfterSeconds)
{
    const auto delay = retryAfterSeconds ? std::chrono::seconds(*retryAfterSeconds) : backOff_;
    // The back-off doubles even when the server named the wait: with no value, then 10, then no
    // value, the delays are 1, 10 and 4 seconds.
    backOff_ = std::min(backOff_ * 2, maxBackOff);
    return delay;
}

std::optional<int> retryAfterSeconds(const QByteArray& value)
{
    bool ok = false;
    const int seconds = value.trimmed().toInt(&ok);
    // "120" gives 120 and "0" an immediate retry, while "-5" gives none.
    if (!ok || seconds < 0)
        return std::nullopt;
    return seconds;
}

bool isThrottledAnswer(int status, const std::optional<json::Json>& body)
{
    if (status == 429 || status == 503)
        return true;
    return status == forbidden && namesAUsageLimit(body);
}

bool isThrottledAnswer(int status, const QByteArray& body)
{
    if (status != forbidden)
        return isThrottledAnswer(status, std::nullopt);
    return isThrottledAnswer(status, json::tryParse(body.toStdString()));
}

}  // namespace fenro
