/*
 * Splits a list of calls into batches, sends several at once and joins the answers back into one
 * list in the calls' order. Each batch runs its own retry loop, which resends only the calls that
 * failed in a retryable way. The loops of one fetch share a Pause, which a batch extends after
 * such a failure and waits on before each send.
 */
#include "net/batch_calls.h"

#include "core/async/bounded_map.h"
#include "net/retry_policy.h"
#include "parsers/format_exception.h"

#include <QCoro/QCoroTimer>

#include <algorithm>
#include <chrono>
#include <memory>
#include <numeric>

namespace fenro {

namespace {

using Request = BearerJsonClient::Request;
using Response = BearerJsonClient::Response;

// A call the server could not answer now: turned away, or failed on its
// side. Calls in a batch only read, so a failure on the server's side is
// safe to try again.
bool worthRetrying(const Response& response)
{
    return isThrottledAnswer(response.status, response.body) || (response.status >= 500 && response.status <= 599);
}

// The moment before which no batch of one fetch goes out: once the server
// throttles one batch, the others hold back too instead of running into the
// same limit.
struct Pause {
    std::chrono::steady_clock::time_point until{};

    QCoro::Task<> wait() const
    {
        const auto left = until - std::chrono::steady_clock::now();
        if (left > std::chrono::steady_clock::duration::zero())
            co_await QCoro::sleepFor(std::chrono::duration_cast<std::chrono::milliseconds>(left));
    }

    // Taking the later moment keeps a short delay from cutting a longer one: with 30 seconds left,
    // a delay of 5 changes nothing.
    void extend(std::chrono::seconds delay)
    {
        until = std::max(until, std::chrono::steady_clock::now() + delay);
    }
};

// None means no wait was asked for, so it gives way to a number: none and 3 give 3, 3 and 8 give
// 8, and two nones stay none.
std::optional<int> longer(std::optional<int> a, std::optional<int> b)
{
    if (!a || !b)
        return a ? a : b;
    return std::max(*a, *b);
}

// The parameters are taken by value so that the coroutine owns them across its suspensions.
QCoro::Task<std::vector<Response>> sendRetrying(std::vector<Request> calls, BatchSend send, std::shared_ptr<Pause> pause)
{
    std::vector<Response> responses(calls.size());
    // Holds positions in `calls`, so that answers to a smaller retry batch still land in the right
    // place. If calls 1 and 3 are retried, `pending` is {1, 3} and answers[1] belongs to
    // responses[3].
    std::vector<std::size_t> pending(calls.size());
    std::iota(pending.begin(), pending.end(), std::size_t{0});
    RetryPolicy retries;
    for (int attempt = 1;; ++attempt) {
        std::vector<Request> batch;
        // Copied, not moved, because a later attempt may need the call again.
        for (const std::size_t call : pending)
            batch.push_back(calls[call]);
        co_await pause->wait();
        const std::vector<BatchCallAnswer> answers = co_await send(std::move(batch));
        std::vector<std::size_t> again;
        std::optional<int> wait;
        for (std::size_t index = 0; index < pending.size(); ++index) {
            // `send` must return an answer for each call it was given, as this index is not
            // checked. Storing failures too leaves the last answer in place when the tries run
            // out.
            responses[pending[index]] = answers[index].response;
            if (worthRetrying(answers[index].response)) {
                again.push_back(pending[index]);
                wait = longer(wait, answers[index].retryAfter);
            }
        }
        if (again.empty() || attempt == RetryPolicy::maxAttempts)
            co_return responses;
        pending = std::move(again);
        pause->extend(retries.nextDelay(wait));
    }
}

// `size` must be at least 1, or `start` would never advance. Five calls with size 2 give chunks of
// 2, 2 and 1.
std::vector<std::vector<Request>> chunked(std::vector<Request> calls, std::size_t size)
{
    std::vector<std::vector<Request>> chunks;
    for (std::size_t start = 0; start < calls.size(); start += size) {
        const auto first = calls.begin() + std::ptrdiff_t(start);
        const auto last = calls.begin() + std::ptrdiff_t(std::min(calls.size(), start + size));
        chunks.emplace_back(std::make_move_iterator(first), std::make_move_iterator(last));
    }
    return chunks;
}

}  // namespace

std::vector<BatchCallAnswer> everyCallAnswered(std::vector<std::optional<BatchCallAnswer>> answers)
{
    std::vector<BatchCallAnswer> complete;
    complete.reserve(answers.size());
    for (auto& answer : answers) {
        if (!answer)
            throw FormatException(QStringLiteral("The batch answer left out a call."));
        complete.push_back(std::move(*answer));
    }
    return complete;
}

QCoro::Task<std::vector<Response>> sendInBatches(std::vector<Request> calls, BatchLimits limits, BatchSend send)
{
    auto pause = std::make_shared<Pause>();
    std::function<QCoro::Task<std::vector<Response>>(std::vector<Request>)> sendOne =
        [send, pause](std::vector<Request> chunk) { return sendRetrying(std::move(chunk), send, pause); };
    const auto batches = co_await mapBounded<std::vector<Response>>(chunked(std::move(calls), limits.callsPerBatch),
                                                                    limits.batchesInFlight, std::move(sendOne));
    std::vector<Response> responses;
    // Relies on mapBounded returning its results in the order of the chunks.
    for (const auto& batch : batches)
        responses.insert(responses.end(), batch.begin(), batch.end());
    co_return responses;
}

}  // namespace fenro
