#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace fenro {

namespace detail {

// What a blocking call produced: its value or the exception it threw. Carried
// back to the event loop so that the exception is rethrown there unchanged.
template <typename T>
struct BlockingOutcome {
    std::optional<T> value;
    std::exception_ptr failure;
};

template <>
struct BlockingOutcome<void> {
    std::exception_ptr failure;
};

template <typename Function, typename Result = std::invoke_result_t<Function>>
BlockingOutcome<Result> capture(Function& function)
{
    BlockingOutcome<Result> outcome;
    try {
        if constexpr (std::is_void_v<Result>)
            function();
        else
            outcome.value.emplace(function());
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    return outcome;
}

// Waits on the loop for a blocking call's outcome and rethrows its failure.
template <typename Result>
QCoro::Task<Result> awaitOutcome(QFuture<BlockingOutcome<Result>> future)
{
    auto outcome = co_await future;
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    if constexpr (!std::is_void_v<Result>)
        co_return std::move(*outcome.value);
}

}  // namespace detail

// Runs a blocking function on `pool` and resumes the awaiting coroutine on its
// own thread with the result. An exception thrown by the function is rethrown
// to the awaiter. A pool limited to one thread runs calls in submission order.
// (Not a coroutine itself, for the closure rule in README.md.)
template <typename Function, typename Result = std::invoke_result_t<Function>>
QCoro::Task<Result> runBlocking(QThreadPool* pool, Function function)
{
    auto future = QtConcurrent::run(pool, [function = std::move(function)]() mutable {
        return detail::capture(function);
    });
    return detail::awaitOutcome<Result>(std::move(future));
}

// Runs a blocking function on Qt's shared worker pool.
template <typename Function, typename Result = std::invoke_result_t<Function>>
QCoro::Task<Result> runBlocking(Function function)
{
    return runBlocking(QThreadPool::globalInstance(), std::move(function));
}

}  // namespace fenro
