#include "mail/controller/inbox_push.h"

#include "fakes/fake_mail_provider.h"
#include "fakes/manual_clock.h"

#include <gtest/gtest.h>

#include <memory>

namespace fenro {
namespace {

using namespace std::chrono_literals;

// Waits answered by a scripted provider, with the retry pauses on a manual
// clock.
class InboxPushTest : public testing::Test {
protected:
    std::unique_ptr<InboxPush> pushFor(const QString& expectedAccount)
    {
        ProviderSource providers = [this,
                                    expectedAccount](QString accountId) -> QCoro::Task<std::shared_ptr<MailProvider>> {
            EXPECT_EQ(accountId, expectedAccount);
            // A copy: the task's co_return moves from what it is given.
            std::shared_ptr<MailProvider> kept = provider_;
            co_return kept;
        };
        return std::make_unique<InboxPush>(providers, clock_, [this]() -> QCoro::Task<> {
            ++passes_;
            co_return;
        });
    }

    int waits() const { return static_cast<int>(provider_->callsOf(QStringLiteral("waitForInboxChange")).size()); }

    std::shared_ptr<test::FakeMailProvider> provider_ = std::make_shared<test::FakeMailProvider>();
    std::shared_ptr<test::ManualClock> clock_ = std::make_shared<test::ManualClock>();
    int passes_ = 0;
};

// Each reported change runs one pass; a quiet wait is simply issued again;
// a server without push leaves the account to the periodic pass.
TEST_F(InboxPushTest, RunsOnePassPerChangeAndStopsWhereThereIsNoPush)
{
    provider_->inboxWaits = {InboxWait::changed, InboxWait::quiet, InboxWait::changed};
    auto push = pushFor(QStringLiteral("a"));
    push->watch(QStringLiteral("a"));
    push->watch(QStringLiteral("a"));

    EXPECT_EQ(passes_, 2);
    EXPECT_EQ(waits(), 4) << "three scripted answers, then unsupported ends the watch";
    EXPECT_EQ(clock_->activeTimerCount(), 0);
}

// A dropped connection is tried again after 2 s, then 4 s, and so on; a wait
// that succeeds starts the pauses over.
TEST_F(InboxPushTest, ReconnectsWithGrowingPausesAfterDrops)
{
    provider_->inboxWaits = {std::nullopt, std::nullopt, InboxWait::changed, std::nullopt};
    auto push = pushFor(QStringLiteral("a"));
    push->watch(QStringLiteral("a"));
    EXPECT_EQ(waits(), 1);

    clock_->advance(1999ms);
    EXPECT_EQ(waits(), 1);
    clock_->advance(1ms);
    EXPECT_EQ(waits(), 2);
    clock_->advance(3999ms);
    EXPECT_EQ(waits(), 2);
    clock_->advance(1ms);
    EXPECT_EQ(waits(), 4) << "the changed wait, then the next one dropped";
    EXPECT_EQ(passes_, 1);

    clock_->advance(2000ms);
    EXPECT_EQ(waits(), 5) << "after a success the pause is short again";
    EXPECT_EQ(clock_->activeTimerCount(), 0);
}

TEST_F(InboxPushTest, DiscardingItStopsTheWaitAndEveryRetry)
{
    provider_->inboxWaits = {std::nullopt};
    auto push = pushFor(QStringLiteral("a"));
    push->watch(QStringLiteral("a"));
    push.reset();

    EXPECT_TRUE(provider_->stoppedWaiting);
    clock_->advance(10min);
    EXPECT_EQ(waits(), 1);
}

}  // namespace
}  // namespace fenro
