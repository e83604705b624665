/*
 * Checks timer callbacks against a clock that stands still until a test calls advance. The tests
 * register callbacks that record their runs, advance past one or more due times in a single call,
 * and compare the recorded order, count and clock time.
 */
#include "fakes/manual_clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace fenro {
namespace {

using namespace std::chrono_literals;
using test::ManualClock;

TEST(ManualClock, PeriodicTimerFiresOncePerPeriodAtItsDueTime)
{
    ManualClock clock;
    const QDateTime start = clock.now();
    std::vector<QDateTime> firedAt;
    auto timer = clock.periodic(300s, [&] { firedAt.push_back(clock.now()); });

    clock.advance(299s);
    EXPECT_TRUE(firedAt.empty());
    clock.advance(1s);
    ASSERT_EQ(firedAt.size(), 1u);
    EXPECT_EQ(firedAt[0], start.addSecs(300));

    // From 300 s this reaches 950 s and crosses the due times 600 and 900. The clock has to stop
    // at each due time while the callback runs; otherwise firedAt[2] would read 950.
    clock.advance(650s);
    ASSERT_EQ(firedAt.size(), 3u);
    EXPECT_EQ(firedAt[2], start.addSecs(900));
    EXPECT_EQ(clock.now(), start.addSecs(950));
}

TEST(ManualClock, SingleShotFiresOnceAndTimersFireInDueOrder)
{
    ManualClock clock;
    std::vector<QString> fired;
    // Registered first but due at 10.25 s, so the expected order comes from due times, not from
    // registration.
    auto late = clock.singleShot(10250ms, [&] { fired.push_back("late"); });
    auto early = clock.singleShot(5s, [&] { fired.push_back("early"); });

    clock.advance(60s);
    EXPECT_EQ(fired, (std::vector<QString>{"early", "late"}));
    EXPECT_FALSE(late->isActive());
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST(ManualClock, CancelledOrDestroyedTimersNeverFire)
{
    ManualClock clock;
    int fired = 0;
    auto cancelled = clock.periodic(1s, [&] { ++fired; });
    cancelled->cancel();
    clock.periodic(1s, [&] { ++fired; });  // handle dropped at once

    clock.advance(10s);
    EXPECT_EQ(fired, 0);
}

TEST(ManualClock, CallbackMayCancelItsOwnPeriodicTimer)
{
    ManualClock clock;
    int fired = 0;
    // Declared before the callback exists, so the lambda can capture it by reference and reach the
    // handle assigned afterwards.
    std::unique_ptr<Timer> timer;
    timer = clock.periodic(1s, [&] {
        if (++fired == 2)
            timer->cancel();
    });
    clock.advance(10s);
    EXPECT_EQ(fired, 2);
}

}  // namespace
}  // namespace fenro
