#include "net/retry_policy.h"

#include <algorithm>

namespace fenro {

std::chrono::seconds RetryPolicy::nextDelay(std::optional<int> retryAfterSeconds)
{
    const auto delay = retryAfterSeconds ? std::chrono::seconds(*retryAfterSeconds) : backOff_;
    backOff_ *= 2;
    return delay;
}

std::optional<int> retryAfterSeconds(const QByteArray& value)
{
    bool ok = false;
    const int seconds = value.trimmed().toInt(&ok);
    if (!ok || seconds < 0)
        return std::nullopt;
    return std::min(seconds, RetryPolicy::maxRetryDelaySeconds);
}

}  // namespace fenro
