#pragma once

#include <QCoro/QCoroTask>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace fenro::test {

namespace detail {

template <typename T>
struct Finished {
    bool done = false;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr failure;
};

template <typename T>
QCoro::Task<> settle(QCoro::Task<T> task, Finished<T>& finished, QEventLoop& loop)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            finished.value = true;
        } else {
            finished.value.emplace(co_await std::move(task));
        }
    } catch (...) {
        finished.failure = std::current_exception();
    }
    finished.done = true;
    loop.quit();
}

}  // namespace detail

// Runs `task` to completion on a nested event loop and returns its result, or
// rethrows what it threw. A task still running after `limit` fails the test
// with an exception instead of hanging the suite.
template <typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    QEventLoop loop;
    detail::Finished<T> finished;
    auto runner = detail::settle(std::move(task), finished, loop);
    if (!finished.done) {
        QTimer::singleShot(limit, &loop, [&loop] { loop.quit(); });
        loop.exec();
    }
    if (!finished.done)
        throw std::runtime_error("runTask: the task did not finish in time");
    if (finished.failure)
        std::rethrow_exception(finished.failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*finished.value);
}

// Lets queued events and resumed coroutines run until nothing more is pending;
// work handed to the shared worker pool finishes in between, so the
// coroutines waiting on it resume too.
inline void drainEvents()
{
    constexpr int workerWaitMs = 5000;
    for (int round = 0; round < 10; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThreadPool::globalInstance()->waitForDone(workerWaitMs);
    }
}

}  // namespace fenro::test
