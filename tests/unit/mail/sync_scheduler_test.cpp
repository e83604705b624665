/*
 * Runs SyncScheduler on a manual clock, so that minutes of ticks pass without waiting. Advancing
 * the clock fires the scheduler's timer, which runs the scripted tick action, and the tests read
 * how often it ran. A pass that is held open waits on a real Qt timer instead, so finishing it
 * takes the event loop and not the clock.
 */
#include "fakes/manual_clock.h"
#include "mail/sync/sync_scheduler.h"
#include "support/run_task.h"

#include <QCoro/QCoroSignal>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

namespace fenro {
namespace {

using namespace std::chrono_literals;

// A tick action that counts its runs and can be held open or made to fail.
struct ScriptedTick {
    int runs = 0;
    bool holdOpen = false;
    bool fail = false;
    QTimer release;

    // The action captures this, so the object must not move or die while a scheduler holds it.
    SyncScheduler::TickAction action()
    {
        release.setSingleShot(true);
        return [this]() -> QCoro::Task<> {
            ++runs;
            if (holdOpen)
                co_await qCoro(&release, &QTimer::timeout);
            if (fail)
                throw std::runtime_error("pass failed");
        };
    }
};

struct Fixture {
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
    // Declared before the scheduler, whose initialiser calls tick.action(); destruction in reverse
    // order drops the scheduler first.
    ScriptedTick tick;
    SyncScheduler scheduler{tick.action(), clock};
};

TEST(SyncScheduler, FirstTickComesOnePeriodAfterStart)
{
    Fixture fixture;
    fixture.scheduler.start();
    EXPECT_EQ(fixture.tick.runs, 0);

    fixture.clock->advance(299s);
    EXPECT_EQ(fixture.tick.runs, 0);
    fixture.clock->advance(1s);
    EXPECT_EQ(fixture.tick.runs, 1);
    fixture.clock->advance(300s);
    EXPECT_EQ(fixture.tick.runs, 2);
}

TEST(SyncScheduler, TickWhilePassRunsIsDropped)
{
    Fixture fixture;
    fixture.tick.holdOpen = true;
    fixture.scheduler.start();

    fixture.clock->advance(600s);  // second tick finds the first still running
    EXPECT_EQ(fixture.tick.runs, 1);

    fixture.tick.holdOpen = false;
    // The manual clock does not move this timer. Draining events lets the held pass end before the
    // next tick, which would otherwise be dropped too.
    fixture.tick.release.start(0);
    test::drainEvents();
    fixture.clock->advance(300s);
    EXPECT_EQ(fixture.tick.runs, 2);
}

TEST(SyncScheduler, FailedPassDoesNotStopLaterTicks)
{
    Fixture fixture;
    fixture.tick.fail = true;
    fixture.scheduler.start();

    fixture.clock->advance(900s);
    EXPECT_EQ(fixture.tick.runs, 3);
}

TEST(SyncScheduler, StopCancelsTheTimerAndRestartBeginsANewPeriod)
{
    Fixture fixture;
    fixture.scheduler.start();
    fixture.clock->advance(200s);
    fixture.scheduler.stop();
    EXPECT_FALSE(fixture.scheduler.hasTimer());
    // Running on, the timer would have ticked at 300 s and 600 s within these 800 s.
    fixture.clock->advance(600s);
    EXPECT_EQ(fixture.tick.runs, 0);

    fixture.scheduler.start();
    fixture.scheduler.start();  // a second start replaces the timer, it adds none
    EXPECT_EQ(fixture.clock->activeTimerCount(), 1);
    fixture.clock->advance(300s);
    EXPECT_EQ(fixture.tick.runs, 1);
}

}  // namespace
}  // namespace fenro
