#include "fakes/fake_mail_provider.h"
#include "features/mail/domain/op_executor.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::FakeMailProvider;
using test::runTask;
using Type = OperationType;

const QString accountA = QStringLiteral("a@x.test");
const QString accountB = QStringLiteral("b@x.test");

QVariantMap payloadFor(const QString& account, QVariantMap extra = {})
{
    extra.insert(QStringLiteral("account"), account);
    return extra;
}

struct Fixture {
    std::shared_ptr<PendingOperationQueue> queue = std::make_shared<PendingOperationQueue>();
    std::shared_ptr<FakeMailProvider> provider = std::make_shared<FakeMailProvider>();

    QCoro::Task<> drain(QString account)
    {
        OpExecutor executor(queue, provider);
        co_await executor.drain(OpExecutor::forAccount(account));
    }
};

struct ApplyCase {
    const char* name;
    Type type;
    QVariantMap extraPayload;
    QString expectedCall;
};

void PrintTo(const ApplyCase& applyCase, std::ostream* out)
{
    *out << applyCase.name;
}

class OpExecutorApplies : public testing::TestWithParam<ApplyCase> {};

TEST_P(OpExecutorApplies, TheMatchingProviderCall)
{
    Fixture fixture;
    fixture.queue->enqueue(GetParam().type, payloadFor(accountA, GetParam().extraPayload), QStringLiteral("7"));

    runTask(fixture.drain(accountA));

    EXPECT_EQ(fixture.provider->calls, QStringList{GetParam().expectedCall});
    EXPECT_TRUE(fixture.queue->pending().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Types, OpExecutorApplies,
    testing::Values(
        ApplyCase{"MarkRead", Type::markRead, {}, "markRead 7 true"},
        ApplyCase{"MarkUnread", Type::markUnread, {}, "markRead 7 false"},
        ApplyCase{"Archive", Type::archive, {}, "move 7 ARCHIVE"},
        ApplyCase{"Delete", Type::deleteMessage, {}, "delete 7"},
        ApplyCase{"Star", Type::star, {}, "setStarred 7 true"},
        ApplyCase{"Unstar", Type::unstar, {}, "setStarred 7 false"},
        ApplyCase{"MarkSpam", Type::markSpam, {}, "markSpam 7"},
        ApplyCase{"MoveToAnotherMailbox", Type::move, {{"mailbox", "Label_9"}}, "move 7 Label_9"},
        ApplyCase{"MoveWithoutMailboxArchives", Type::move, {}, "move 7 ARCHIVE"},
        ApplyCase{"RestoreFromTrashWithMessageId", Type::move,
                  {{"mailbox", "INBOX"}, {"from", "TRASH"}, {"rfcMessageId", "<m1@x.test>"}},
                  "restoreToInbox 7 TRASH <m1@x.test>"},
        ApplyCase{"RestoreWithoutFromUsesArchive", Type::move, {{"mailbox", "INBOX"}}, "restoreToInbox 7 ARCHIVE -"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OpExecutor, ArchiveThenRestoreIsReplayedInQueueOrder)
{
    Fixture fixture;
    fixture.queue->enqueue(Type::archive, payloadFor(accountA), "7");
    fixture.queue->enqueue(Type::move, payloadFor(accountA, {{"mailbox", "INBOX"}, {"from", "ARCHIVE"}}), "7");

    runTask(fixture.drain(accountA));

    EXPECT_EQ(fixture.provider->calls, (QStringList{"move 7 ARCHIVE", "restoreToInbox 7 ARCHIVE -"}));
}

TEST(OpExecutor, DrainOfOneAccountLeavesTheOtherAccountsOperations)
{
    Fixture fixture;
    fixture.queue->enqueue(Type::star, payloadFor(accountB), "1");
    fixture.queue->enqueue(Type::star, payloadFor(accountA), "2");

    runTask(fixture.drain(accountA));

    EXPECT_EQ(fixture.provider->calls, QStringList{"setStarred 2 true"});
    ASSERT_EQ(fixture.queue->pending().size(), 1u);
    EXPECT_EQ(fixture.queue->pending().at(0).accountId(), accountB);
}

TEST(OpExecutor, FailingOperationIsAbandonedAfterFiveDrainsAndNotTriedASixthTime)
{
    Fixture fixture;
    fixture.provider->failing.insert(QStringLiteral("markSpam"));
    fixture.queue->enqueue(Type::markSpam, payloadFor(accountA), "7");
    int abandoned = 0;
    fixture.queue->setAbandonedListener([&abandoned](const PendingOperation&) { ++abandoned; });

    for (int drain = 1; drain <= 5; ++drain) {
        runTask(fixture.drain(accountA));
        EXPECT_EQ(fixture.queue->pending().size(), drain < 5 ? 1u : 0u) << "after drain " << drain;
    }
    runTask(fixture.drain(accountA));

    EXPECT_EQ(fixture.provider->callsOf("markSpam").size(), 5);
    EXPECT_EQ(abandoned, 1);
}

TEST(OpExecutor, AFailureDoesNotStopTheRestOfTheDrain)
{
    Fixture fixture;
    fixture.provider->failing.insert(QStringLiteral("markRead"));
    fixture.queue->enqueue(Type::markRead, payloadFor(accountA), "1");
    fixture.queue->enqueue(Type::star, payloadFor(accountA), "2");

    runTask(fixture.drain(accountA));

    EXPECT_EQ(fixture.provider->calls, (QStringList{"markRead 1 true", "setStarred 2 true"}));
    ASSERT_EQ(fixture.queue->pending().size(), 1u);
    EXPECT_EQ(fixture.queue->pending().at(0).attempts, 1);
}

// Two quick actions on one account start two drains; the second must not
// apply what the first is still applying, nor what it has finished.
TEST(OpExecutor, OverlappingDrainsApplyEachOperationOnce)
{
    Fixture fixture;
    fixture.queue->enqueue(Type::archive, payloadFor(accountA), "1");
    fixture.provider->holdNext(QStringLiteral("move"));
    auto first = fixture.drain(accountA);
    ASSERT_EQ(fixture.provider->waitingCalls(), 1);

    fixture.queue->enqueue(Type::star, payloadFor(accountA), "2");
    runTask(fixture.drain(accountA));
    fixture.provider->releaseHeld();
    runTask(std::move(first));
    runTask(fixture.drain(accountA));

    EXPECT_EQ(fixture.provider->calls, (QStringList{"move 1 ARCHIVE", "setStarred 2 true"}));
    EXPECT_TRUE(fixture.queue->pending().empty());
}

TEST(OpExecutor, ADrainWithAStaleSnapshotSkipsWhatAnotherDrainCompleted)
{
    Fixture fixture;
    fixture.queue->enqueue(Type::star, payloadFor(accountA), "1");
    fixture.queue->enqueue(Type::archive, payloadFor(accountA), "2");
    fixture.provider->holdNext(QStringLiteral("setStarred"));
    auto first = fixture.drain(accountA);  // holds on operation 1, archive 2 still ahead of it

    auto second = fixture.drain(accountA);  // skips 1 (in flight) and applies 2
    runTask(std::move(second));
    fixture.provider->releaseHeld();
    runTask(std::move(first));  // must not apply 2 again

    EXPECT_EQ(fixture.provider->calls, (QStringList{"setStarred 1 true", "move 2 ARCHIVE"}));
}

}  // namespace
}  // namespace fenro
