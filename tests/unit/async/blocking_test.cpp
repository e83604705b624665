/*
 * Checks the bridge between coroutines on the event loop and blocking work on a thread pool: which
 * thread runs what, when captures are released, how exceptions travel and in which order calls
 * run.
 */
#include "core/async/blocking.h"
#include "support/run_task.h"

#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace fenro {
namespace {

using test::runTask;

TEST(RunBlocking, RunsOffTheLoopAndResumesOnIt)
{
    QThread* const loopThread = QThread::currentThread();
    auto observe = [&]() -> QCoro::Task<std::pair<bool, bool>> {
        // The comparison inside the lambda runs on the worker; the one after the co_await shows
        // where the coroutine resumed.
        const bool ranElsewhere = co_await runBlocking([&] { return QThread::currentThread() != loopThread; });
        co_return std::pair{ranElsewhere, QThread::currentThread() == loopThread};
    };
    const auto [ranElsewhere, resumedOnLoop] = runTask(observe());
    EXPECT_TRUE(ranElsewhere);
    EXPECT_TRUE(resumedOnLoop);
}

TEST(RunBlocking, ReleasesTheFunctionsCapturesExactlyOnce)
{
    const auto shared = std::make_shared<QString>(QStringLiteral("captured by value"));
    EXPECT_EQ(runTask(runBlocking([shared] { return shared->size(); })), shared->size());
    QThreadPool::globalInstance()->waitForDone();  // the pool drops its copy after the result is in
    // Only the local pointer may be left; a copy still held by the finished call would raise the
    // count.
    EXPECT_EQ(shared.use_count(), 1);
}

TEST(RunBlocking, RethrowsTheOriginalException)
{
    struct DiskFull : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    auto failing = runBlocking([]() -> int { throw DiskFull("disk full"); });
    EXPECT_THROW(
        {
            try {
                runTask(std::move(failing));
            } catch (const DiskFull& error) {
                EXPECT_STREQ(error.what(), "disk full");
                // Rethrown so that EXPECT_THROW sees it. The inner catch is there to check the
                // message, and it matches only if the type survived the thread change.
                throw;
            }
        },
        DiskFull);
}

TEST(RunBlocking, OneThreadPoolKeepsSubmissionOrder)
{
    QThreadPool serial;
    serial.setMaxThreadCount(1);
    std::mutex mutex;
    std::vector<int> order;
    auto submitAll = [&]() -> QCoro::Task<> {
        std::vector<QCoro::Task<>> calls;
        for (int i = 0; i < 20; ++i) {
            calls.push_back(runBlocking(&serial, [&, i] {
                // Sleeps fall from 2000 µs for call 0 to 100 µs for call 19, so calls running in
                // parallel would tend to finish out of order.
                QThread::usleep(static_cast<unsigned long>((20 - i) * 100));  // later calls are quicker
                std::lock_guard lock(mutex);
                order.push_back(i);
            }));
        }
        // All twenty calls are created before the first is awaited. Awaiting each one also keeps
        // `order` and `mutex` alive until the last worker is done with them.
        for (auto& call : calls)
            co_await std::move(call);
    };
    runTask(submitAll());
    std::vector<int> expected(20);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(order, expected);
}

}  // namespace
}  // namespace fenro
