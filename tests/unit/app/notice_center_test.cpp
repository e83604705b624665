/*
 * Checks how a notice is shown, timed out, replaced, dismissed and acted on, with a manual clock
 * in place of real waiting. Advancing the clock sets off the timers that are due, so the tests can
 * look just before and just after a deadline.
 */
#include "ui/app/notice_center.h"
#include "fakes/manual_clock.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace fenro {
namespace {

using namespace std::chrono_literals;

class NoticeCenterTest : public testing::Test {
protected:
    // Declared before notices, whose initializer takes this clock.
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
    NoticeCenter notices{clock};
};

TEST_F(NoticeCenterTest, ClosesItselfAfterItsDisplayTime)
{
    notices.show(QStringLiteral("Archived."), {}, 5000);
    // One millisecond short of the 5000 given, so the notice still stands; the next one closes it
    // and clears its text.
    clock->advance(4999ms);
    EXPECT_TRUE(notices.visible());
    clock->advance(1ms);
    EXPECT_FALSE(notices.visible());
    EXPECT_EQ(notices.text(), "");

    notices.show(QStringLiteral("Mail will not be kept."), {}, 0);
    clock->advance(1h);
    EXPECT_TRUE(notices.visible()) << "a notice without a display time stays until dismissed";
    notices.dismiss();
    EXPECT_FALSE(notices.visible());
}

TEST_F(NoticeCenterTest, ANewNoticeReplacesTheOldOneAndItsTimer)
{
    int undone = 0;
    const int first = notices.show(
        {.text = QStringLiteral("Archived."), .actionLabel = QStringLiteral("Undo"), .action = [&] { ++undone; }, .shownFor = 5s});
    clock->advance(4000ms);
    const int second = notices.show(QStringLiteral("Sending in 10 seconds…"), QStringLiteral("Undo"), 5000);
    EXPECT_NE(first, second);
    // The clock is now 5500 ms past the first notice, beyond its 5 seconds, while the second,
    // shown at 4000, runs until 9000.
    clock->advance(1500ms);
    EXPECT_TRUE(notices.visible()) << "the first notice's timer must not close the second";
    EXPECT_EQ(notices.text(), "Sending in 10 seconds…");

    QSignalSpy triggered(&notices, &NoticeCenter::actionTriggered);
    notices.triggerAction();
    EXPECT_EQ(undone, 0) << "the replaced notice's action must not run";
    ASSERT_EQ(triggered.count(), 1);
    // The signal carries the id that show returned for the current notice.
    EXPECT_EQ(triggered.at(0).at(0).toInt(), second);
    EXPECT_FALSE(notices.visible());
}

TEST_F(NoticeCenterTest, RunsTheActionOnceAndNotAfterDismissal)
{
    int undone = 0;
    notices.show({.text = QStringLiteral("Archived."), .actionLabel = QStringLiteral("Undo"), .action = [&] { ++undone; }});
    notices.triggerAction();
    // The first call closed the notice, so this one finds no action to run.
    notices.triggerAction();
    EXPECT_EQ(undone, 1);

    notices.show({.text = QStringLiteral("Archived."), .actionLabel = QStringLiteral("Undo"), .action = [&] { ++undone; }});
    notices.dismiss();
    notices.triggerAction();
    EXPECT_EQ(undone, 1);

    const int stale = notices.show(QStringLiteral("One"), {});
    notices.show(QStringLiteral("Two"), {});
    notices.close(stale);
    EXPECT_EQ(notices.text(), "Two") << "closing a replaced notice leaves the current one";
}

}  // namespace
}  // namespace fenro
