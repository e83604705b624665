#pragma once

#include "net/bearer_json_client.h"

#include <QCoro/QCoroTask>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace fenro {

// The answer to one call inside a batch request.
struct BatchCallAnswer {
    BearerJsonClient::Response response{};
    // The wait the server asked for before this call is tried again.
    std::optional<int> retryAfter{};
};

struct BatchLimits {
    std::size_t callsPerBatch = 1;
    std::size_t batchesInFlight = 1;
};

// Sends one batch request holding `calls`; answers one answer per call, in
// the calls' order.
using BatchSend = std::function<QCoro::Task<std::vector<BatchCallAnswer>>(std::vector<BearerJsonClient::Request>)>;

// The answers with none missing; a missing one raises FormatException.
std::vector<BatchCallAnswer> everyCallAnswered(std::vector<std::optional<BatchCallAnswer>> answers);

// Answers every call, in the calls' order, sending them in batches of at most
// `limits.callsPerBatch` with at most `limits.batchesInFlight` batches out at
// once. A call throttled (isThrottledAnswer) or answered 5xx goes out again
// in a later batch after the longest wait its batch's answers asked for, as
// RetryPolicy says, and no other batch of the same calls goes out before
// that wait is over; once its tries are used up, its last answer stands.
QCoro::Task<std::vector<BearerJsonClient::Response>> sendInBatches(std::vector<BearerJsonClient::Request> calls,
                                                                   BatchLimits limits, BatchSend send);

// The body of each successful answer, none where the call answered 404 (what
// it asked for is gone); any other failure raises `Exception` as successBody
// does.
template <typename Exception>
std::vector<std::optional<BearerJsonClient::Json>> bodiesUnlessGone(
    const std::vector<BearerJsonClient::Response>& responses, const QString& fallback)
{
    constexpr int goneStatus = 404;
    std::vector<std::optional<BearerJsonClient::Json>> bodies;
    bodies.reserve(responses.size());
    for (const auto& response : responses) {
        if (response.status == goneStatus)
            bodies.emplace_back();
        else
            bodies.emplace_back(successBody<Exception>(response, fallback));
    }
    return bodies;
}

}  // namespace fenro
