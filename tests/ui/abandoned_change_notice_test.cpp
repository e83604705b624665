/*
 * Drives the notice about given-up changes through the real window. The fixture fills the store
 * with two archive operations that have used up their attempts before it starts the application,
 * so the notice has something to show from the outset. The test then clicks the notice's buttons
 * and checks both the text on screen and what the store still holds.
 */
#include "ui/shell_fixture.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::findItem;
using test::runTask;

// Changes the queue gave up on in an earlier run are offered in the window
// at start, one at a time, with Retry and Discard.
class AbandonedChangeNoticeTest : public testing::Test {
protected:
    void SetUp() override
    {
        const QString me = test::ShellFixture::me;
        runTask(fixture.store->registerAccount(me, vocabulary::providerType::imapSmtp));
        // The remote ids give the operations their ids, "op-1" and "op-2", in the order the test
        // expects to be offered them.
        for (const char* remoteId : {"1", "2"}) {
            runTask(fixture.store->upsertMessage(StoredMessage{.accountId = me,
                                                               .remoteId = QString::fromLatin1(remoteId),
                                                               .fromAddress = QStringLiteral("friend@z.test"),
                                                               .sentAt = fixture.clock->now(),
                                                               .screeningState = vocabulary::screening::accepted}));
            abandon(PendingOperation{.id = QStringLiteral("op-") + QString::fromLatin1(remoteId),
                                     .accountId = me,
                                     .type = OperationType::archive,
                                     .target = QString::fromLatin1(remoteId)});
        }
        window = fixture.start();
        ASSERT_NE(window, nullptr);
        window->resize(1200, 760);
        QTest::qWait(50);
    }

    // Queues the change, then records `maxAttempts` failures for it, which is what makes the store
    // count it as abandoned; no server is involved.
    void abandon(const PendingOperation& operation)
    {
        runTask(fixture.store->applyAndQueue({.folder = vocabulary::folder::archive}, operation));
        for (int failure = 0; failure < OperationQueueStore::maxAttempts; ++failure)
            runTask(fixture.store->recordOperationFailure(operation.accountId, operation.id));
    }

    void click(const char* name)
    {
        QQuickItem* target = findItem(window, QString::fromLatin1(name));
        ASSERT_NE(target, nullptr) << name;
        ASSERT_TRUE(target->isVisible()) << name;
        // Clicks 10 pixels in from the item's top left corner, in window coordinates, so the
        // target has to be larger than that.
        QTest::mouseClick(window, Qt::LeftButton, {}, target->mapToScene({10, 10}).toPoint());
        QTest::qWait(50);
    }

    // An item that does not exist counts as not shown.
    bool noticeShown() const
    {
        QQuickItem* notice = findItem(window, QStringLiteral("abandonedChangeNotice"));
        return notice && notice->isVisible();
    }

    // Needs the text item to exist, so check `noticeShown` first.
    QString noticeText() const
    {
        return findItem(window, QStringLiteral("abandonedChangeText"))->property("text").toString();
    }

    std::vector<PendingOperation> abandoned()
    {
        return runTask(fixture.store->abandonedOperations(test::ShellFixture::me));
    }

    test::ShellFixture fixture;
    QQuickWindow* window = nullptr;
};

TEST_F(AbandonedChangeNoticeTest, RetryQueuesTheFirstAgainAndDiscardDropsTheNext)
{
    ASSERT_TRUE(noticeShown());
    // The count leaves out the change on display: two abandoned, one shown, 1 more.
    EXPECT_EQ(noticeText(), "Could not archive a message on the server. 1 more changes wait.");

    click("abandonedChangeRetry");

    // Retry moves "op-1" from the abandoned operations back to the pending ones, and the notice
    // goes on to "op-2" without a count.
    ASSERT_EQ(abandoned().size(), 1u);
    EXPECT_EQ(abandoned().at(0).id, "op-2");
    const auto pending = runTask(fixture.store->pendingOperations(test::ShellFixture::me));
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending.at(0).id, "op-1");
    EXPECT_EQ(noticeText(), "Could not archive a message on the server.");

    click("abandonedChangeDiscard");

    EXPECT_TRUE(abandoned().empty());
    // Discard must not put the change for message "2" back in the queue either.
    EXPECT_FALSE(runTask(fixture.store->hasQueuedChange(test::ShellFixture::me, "2")));
    EXPECT_FALSE(noticeShown());
}

}  // namespace
}  // namespace fenro
