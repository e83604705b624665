// The queue of server changes, on both stores: how operations of one message
// merge, how a drain replays them through the provider, and what becomes of
// one that keeps failing.
#include "fakes/fake_mail_provider.h"
#include "mail/controller/operation_replay.h"
#include "support/message_store_fixtures.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::FakeMailProvider;
using test::runTask;
using Type = OperationType;

const QString accountA = QStringLiteral("a@x.test");
const QString accountB = QStringLiteral("b@x.test");

struct StoreMaker {
    const char* name;
    std::function<std::shared_ptr<MessageStore>(test::TemporaryDatabase&)> make;
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter. Without
// it the struct would be shown as raw bytes.
void PrintTo(const StoreMaker& maker, std::ostream* out)
{
    *out << maker.name;
}

// Ignores the database it is handed, so the same fixture can open either store.
const StoreMaker inMemory{"InMemory", [](test::TemporaryDatabase&) -> std::shared_ptr<MessageStore> {
                              return std::make_shared<InMemoryMessageStore>();
                          }};
// The store comes out of the fixture's temporary database, so that database has to stay alive for
// as long as the store is used.
const StoreMaker database{
    "Sql", [](test::TemporaryDatabase& temporary) -> std::shared_ptr<MessageStore> { return temporary.store(); }};

// Payload of a move back to the inbox. The "INBOX" mailbox makes the drain call restoreToInbox
// instead of move, and "from" names the folder the message is taken out of: restoreFrom("TRASH")
// on message "7" ends as "restoreToInbox 7 TRASH -". The dash stands where the payload has no
// rfcMessageId.
QVariantMap restoreFrom(const QString& folder)
{
    return {{QStringLiteral("mailbox"), QStringLiteral("INBOX")}, {QStringLiteral("from"), folder}};
}

// One operation as the user asks for it.
struct Request {
    // The test cases fill this aggregate by position, as in {Type::star, {}, "8"}, so the order of
    // the fields matters. Whatever is left out falls back to no payload, message "7" and the first
    // account.
    Type type;
    QVariantMap payload{};
    QString target = QStringLiteral("7");
    QString account = accountA;
};

// A store with two accounts that each hold messages "7" and "8", and a
// provider to drain its queue into.
struct QueueFixture {
    // Has to run before queue, drain or pending, since the store pointer is null until then. Both
    // accounts get the same remote ids on purpose, so that a store which looks at the remote id
    // alone mixes them up.
    void open(const StoreMaker& maker)
    {
        store = maker.make(temporary);
        for (const QString& account : {accountA, accountB}) {
            runTask(store->registerAccount(account, QStringLiteral("imap_smtp")));
            for (const char* remoteId : {"7", "8"})
                runTask(store->upsertMessage(test::message(account, QString::fromLatin1(remoteId), test::day)));
        }
    }

    void queue(const Request& request)
    {
        // Shared by all the tests of one process and never reset, so no two operations queued here
        // get the same id.
        static int sequence = 0;
        // The empty first argument means no local change goes with the operation: these tests look
        // at the queue alone.
        runTask(store->applyAndQueue({}, PendingOperation{.id = QStringLiteral("op-%1").arg(++sequence),
                                                          .accountId = request.account,
                                                          .type = request.type,
                                                          .target = request.target,
                                                          .payload = request.payload}));
    }

    // Builds a new executor for each drain, so nothing is carried from one drain to the next
    // except what the store holds. A count of failures that lived in the executor would never
    // reach the limit here.
    void drain(const QString& account = accountA)
    {
        // Collects the operations the executor gives up on, in the order it reports them.
        OpExecutor executor(store, provider,
                            [this](const PendingOperation& operation) { abandoned.push_back(operation); });
        runTask(executor.drain(account));
    }

    // Lists what still waits to be replayed, oldest first. Operations that were set aside after
    // too many failures are not among them.
    std::vector<PendingOperation> pending(const QString& account = accountA)
    {
        return runTask(store->pendingOperations(account));
    }

    // Declared before the store so that it is destroyed after it: members go in reverse order, and
    // the fixture lets go of its store while the database still exists.
    test::TemporaryDatabase temporary;
    std::shared_ptr<MessageStore> store;
    std::shared_ptr<FakeMailProvider> provider = std::make_shared<FakeMailProvider>();
    std::vector<PendingOperation> abandoned;
};

class OperationQueue : public testing::TestWithParam<StoreMaker>, protected QueueFixture {
protected:
    void SetUp() override { open(GetParam()); }
};

// What the server is asked to do after the user's requests on one message
// were queued offline and then drained: merged only where the server ends
// as it would after every request in order.
struct MergeCase {
    // Becomes part of the generated test name, so it may hold only letters, digits and underscores
    // and has to be unique in the list.
    const char* name;
    std::vector<Request> requests;
    QStringList expectedCalls;
};

void PrintTo(const MergeCase& mergeCase, std::ostream* out)
{
    *out << mergeCase.name;
}

// Runs every merge case on both stores: the tuple comes from testing::Combine, the store maker
// first. Two stores and seven cases give fourteen tests.
class OperationQueueMerges : public testing::TestWithParam<std::tuple<StoreMaker, MergeCase>>, protected QueueFixture {
protected:
    void SetUp() override { open(std::get<0>(GetParam())); }
};

TEST_P(OperationQueueMerges, OnlyWhereTheServerEndsTheSame)
{
    for (const Request& request : std::get<1>(GetParam()).requests)
        queue(request);

    drain();

    // Compares the whole list, so an extra call, a missing one or a different order fails the
    // test.
    EXPECT_EQ(provider->calls, std::get<1>(GetParam()).expectedCalls);
    EXPECT_TRUE(pending().empty());
}

// Repeated flag changes shrink to the last one: read, unread, read leaves a single "markRead 7
// true". Folder moves with a restore between them all stay, because the second archive acts on a
// message that the restore brought back. Two archives in a row need only one call. The generated
// names read like "InMemory_ArchiveTwice".
INSTANTIATE_TEST_SUITE_P(
    Stores, OperationQueueMerges,
    testing::Combine(
        testing::Values(inMemory, database),
        testing::Values(
            MergeCase{"ArchiveRestoreArchive",
                      {{Type::archive}, {Type::move, restoreFrom("ARCHIVE")}, {Type::archive}},
                      {"move 7 ARCHIVE", "restoreToInbox 7 ARCHIVE -", "move 7 ARCHIVE"}},
            MergeCase{"DeleteRestoreDelete",
                      {{Type::deleteMessage}, {Type::move, restoreFrom("TRASH")}, {Type::deleteMessage}},
                      {"delete 7", "restoreToInbox 7 TRASH -", "delete 7"}},
            MergeCase{"ArchiveTwice", {{Type::archive}, {Type::archive}}, {"move 7 ARCHIVE"}},
            MergeCase{"StarTwice", {{Type::star}, {Type::star}}, {"setStarred 7 true"}},
            MergeCase{"StarThenUnstarLeavesTheLast", {{Type::star}, {Type::unstar}}, {"setStarred 7 false"}},
            MergeCase{"ReadUnreadRead", {{Type::markRead}, {Type::markUnread}, {Type::markRead}}, {"markRead 7 true"}},
            MergeCase{"FlagsOfOtherMessagesStay",
                      {{Type::star}, {Type::unstar, {}, "8"}},
                      {"setStarred 7 true", "setStarred 8 false"}})),
    [](const auto& info) { return std::get<0>(info.param).name + std::string("_") + std::get<1>(info.param).name; });

// Queues opposite flags for the same remote id in two accounts. If merging matched on the remote
// id alone, the second account's unstar would replace the first account's star.
TEST_P(OperationQueue, TheSameRemoteIdInAnotherAccountIsAnotherMessage)
{
    queue({Type::star, {}, "7", accountA});
    queue({Type::unstar, {}, "7", accountB});
    queue({Type::markRead, {}, "7", accountB});
    queue({Type::markRead, {}, "7", accountA});

    drain(accountA);

    // Star and read are separate flags, so neither replaces the other and both calls are made in
    // the order they were queued.
    EXPECT_EQ(provider->calls, (QStringList{"setStarred 7 true", "markRead 7 true"}));
    ASSERT_EQ(pending(accountB).size(), 2u);
    EXPECT_EQ(pending(accountB).at(0).type, Type::unstar);
    // Draining one account leaves the other's changes queued, and the check for a queued change
    // tells the two messages apart.
    EXPECT_TRUE(runTask(store->hasQueuedChange(accountB, "7")));
    EXPECT_FALSE(runTask(store->hasQueuedChange(accountA, "7")));
}

TEST_P(OperationQueue, TheLocalChangeIsWrittenWithTheOperation)
{
    // The star does not follow from an archive operation. It is given here to show that the store
    // writes the change it is handed and does not work one out from the operation's type.
    runTask(store->applyAndQueue(
        {.flags = {.isStarred = true}, .folder = QStringLiteral("ARCHIVE")},
        PendingOperation{.id = "op", .accountId = accountB, .type = Type::archive, .target = "7"}));

    const auto archived = runTask(store->messagesIn(accountB, QStringLiteral("ARCHIVE")));
    ASSERT_EQ(archived.size(), 1u);
    EXPECT_TRUE(archived.at(0).isStarred);
    // The message with the same remote id in the other account must not move along.
    EXPECT_EQ(runTask(store->messagesIn(accountA, QStringLiteral("ARCHIVE"))).size(), 0u);
    EXPECT_TRUE(runTask(store->hasQueuedChange(accountB, "7")));
}

TEST_P(OperationQueue, AFailureHoldsBackTheMessagesLaterOperationsOnly)
{
    // Only "move" fails, not "restoreToInbox". So when the restore is missing from the calls, it
    // was held back behind the failed archive and did not fail by itself.
    provider->failing.insert(QStringLiteral("move"));
    queue({Type::archive, {}, "7"});
    queue({Type::move, restoreFrom("ARCHIVE"), "7"});
    queue({Type::star, {}, "8"});

    drain();

    // The provider records a call even when it fails, which is why the move is listed. The star on
    // message "8" goes through in the same drain.
    EXPECT_EQ(provider->calls, (QStringList{"move 7 ARCHIVE", "setStarred 8 true"}));
    const auto left = pending();
    ASSERT_EQ(left.size(), 2u);
    // The archive was tried once. The restore behind it was never tried, so it uses up none of its
    // attempts.
    EXPECT_EQ(left.at(0).attempts, 1);
    EXPECT_EQ(left.at(1).attempts, 0);

    provider->failing.clear();
    drain();
    // Skips the two calls of the first drain. The retried archive comes before the restore, so the
    // order the user chose survives the failure.
    EXPECT_EQ(provider->calls.mid(2), (QStringList{"move 7 ARCHIVE", "restoreToInbox 7 ARCHIVE -"}));
}

TEST_P(OperationQueue, TheFifthFailureSetsTheOperationAsideUntilRetriedOrDiscarded)
{
    provider->failing.insert(QStringLiteral("markSpam"));
    queue({Type::markSpam});
    queue({Type::star, {}, "8"});
    provider->failing.insert(QStringLiteral("setStarred"));

    // One drain more than the limit: the last one finds nothing left to try, so the number of
    // calls stays at maxAttempts.
    for (int drainCount = 1; drainCount <= OperationQueueStore::maxAttempts + 1; ++drainCount)
        drain();

    EXPECT_EQ(provider->callsOf("markSpam").size(), OperationQueueStore::maxAttempts);
    ASSERT_EQ(abandoned.size(), 2u);
    // Both operations reach the limit in the same drain and are reported in queue order, the spam
    // mark first.
    EXPECT_EQ(abandoned.at(0).target, "7");
    EXPECT_EQ(abandoned.at(0).attempts, OperationQueueStore::maxAttempts);
    EXPECT_TRUE(pending().empty());
    // An operation that was set aside no longer counts as a queued change of its message, but the
    // store still lists it as abandoned.
    EXPECT_FALSE(runTask(store->hasQueuedChange(accountA, "7")));
    ASSERT_EQ(runTask(store->abandonedOperations(accountA)).size(), 2u);

    // Retrying puts the first operation back in the queue, while removing drops the second for
    // good. The next drain therefore sends only "markSpam 7", and nothing is left in either list.
    runTask(store->retryOperation(accountA, abandoned.at(0).id));
    runTask(store->removeOperation(accountA, abandoned.at(1).id));
    provider->failing.clear();
    drain();

    EXPECT_EQ(provider->calls.last(), "markSpam 7");
    EXPECT_TRUE(pending().empty());
    EXPECT_TRUE(runTask(store->abandonedOperations(accountA)).empty());
}

TEST_P(OperationQueue, ARefusedSignInHoldsTheQueueWithoutCountingFailures)
{
    queue({Type::markSpam});
    queue({Type::star, {}, "8"});
    provider->signInRefused = true;

    // Goes past the failure limit by two drains. If a refused sign-in counted as a failure, both
    // operations would have been set aside by now.
    for (int drainCount = 1; drainCount <= OperationQueueStore::maxAttempts + 2; ++drainCount)
        drain();

    EXPECT_TRUE(abandoned.empty());
    ASSERT_EQ(pending().size(), 2u);
    EXPECT_EQ(pending().at(0).attempts, 0);
    // The drain stops at the first refusal: the second change is not tried.
    EXPECT_TRUE(provider->callsOf("setStarred").empty());

    provider->signInRefused = false;
    drain();
    EXPECT_TRUE(pending().empty());
    // The star is sent once in all: it was not tried during the refusals and goes out as soon as
    // sign-in works again.
    EXPECT_EQ(provider->callsOf("setStarred").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Stores, OperationQueue, testing::Values(inMemory, database),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs on the database alone, since what the in-memory store holds ends with the object.
TEST(OperationQueueDatabase, OperationsAndTheirFailuresOutliveTheConnection)
{
    test::TemporaryDatabase temporary;
    auto provider = std::make_shared<FakeMailProvider>();
    // The archive of "7" fails and stays with one attempt, the star of "8" succeeds and leaves the
    // queue, and the restore of "7" waits behind the archive. So operations 1 and 3 remain.
    provider->failing.insert(QStringLiteral("move"));
    {
        // The inner block releases the store and the executor before the database is reopened, so
        // that the operations are read through a new connection.
        auto store = temporary.store();
        runTask(store->registerAccount(accountA, QStringLiteral("imap_smtp")));
        runTask(store->applyAndQueue({.folder = QStringLiteral("ARCHIVE")},
                                     {.id = "1", .accountId = accountA, .type = Type::archive, .target = "7"}));
        runTask(store->applyAndQueue({.flags = {.isStarred = true}},
                                     {.id = "2", .accountId = accountA, .type = Type::star, .target = "8"}));
        runTask(store->applyAndQueue(
            {.folder = QStringLiteral("INBOX")},
            {.id = "3", .accountId = accountA, .type = Type::move, .target = "7", .payload = restoreFrom("ARCHIVE")}));
        OpExecutor executor(store, provider, {});
        runTask(executor.drain(accountA));
    }
    temporary.reopen();

    const auto pending = runTask(temporary.store()->pendingOperations(accountA));

    ASSERT_EQ(pending.size(), 2u);
    // Compares the whole operation, so the attempt count has to come back from the database along
    // with the other fields.
    EXPECT_EQ(
        pending.at(0),
        (PendingOperation{.id = "1", .accountId = accountA, .type = Type::archive, .target = "7", .attempts = 1}));
    EXPECT_EQ(pending.at(1).id, "3");
    // The payload is a map, and it has to read back equal to the one that was queued.
    EXPECT_EQ(pending.at(1).payload, restoreFrom("ARCHIVE"));
}

// Actions in quick succession start overlapping drains of one account; no
// operation may reach the server twice.
TEST(OperationReplay, OverlappingDrainsApplyEachOperationOnce)
{
    auto store = std::make_shared<InMemoryMessageStore>();
    auto provider = std::make_shared<FakeMailProvider>();
    OperationReplay replay(
        [store]() -> QCoro::Task<std::shared_ptr<OperationQueueStore>> {
            co_return std::shared_ptr<OperationQueueStore>(store);
        },
        [provider](QString) -> QCoro::Task<std::shared_ptr<MailProvider>> {
            co_return std::shared_ptr<MailProvider>(provider);
        },
        {});
    const StoredMessage first = test::message(accountA, "1", test::day);
    const StoredMessage second = test::message(accountA, "2", test::day);
    runTask(replay.record({}, Type::star, first));
    runTask(replay.record({}, Type::archive, second));
    // Makes the next setStarred call wait until releaseHeld, which keeps the first drain in the
    // middle of its work.
    provider->holdNext(QStringLiteral("setStarred"));
    // The task is kept, not run to its end, so that it can be finished after the second drain.
    auto holding = replay.drain(accountA);

    runTask(replay.record({}, Type::markRead, first));
    // This has to return while the first drain is still held, so an overlapping drain must not
    // wait for the one under way.
    runTask(replay.drain(accountA));
    provider->releaseHeld();
    // Once the first drain ends, the read mark that was recorded after it began must have been
    // sent as well, and only once. The task can only be moved, hence std::move.
    runTask(std::move(holding));

    EXPECT_EQ(provider->calls, (QStringList{"setStarred 1 true", "move 2 ARCHIVE", "markRead 1 true"}));
    EXPECT_TRUE(runTask(store->pendingOperations(accountA)).empty());
}

struct ApplyCase {
    const char* name;
    Type type;
    QVariantMap payload;
    QString expectedCall;
};

void PrintTo(const ApplyCase& applyCase, std::ostream* out)
{
    *out << applyCase.name;
}

// Uses the in-memory store only: what is tested is how the executor turns a type and payload into
// a provider call, which does not depend on the store.
class OpExecutorApplies : public testing::TestWithParam<ApplyCase> {};

TEST_P(OpExecutorApplies, TheMatchingProviderCall)
{
    auto store = std::make_shared<InMemoryMessageStore>();
    auto provider = std::make_shared<FakeMailProvider>();
    runTask(store->applyAndQueue(
        {},
        {.id = "op", .accountId = accountA, .type = GetParam().type, .target = "7", .payload = GetParam().payload}));

    OpExecutor executor(store, provider, {});
    runTask(executor.drain(accountA));

    // A list of one entry: each operation leads to exactly one provider call.
    EXPECT_EQ(provider->calls, QStringList{GetParam().expectedCall});
    EXPECT_TRUE(runTask(store->pendingOperations(accountA)).empty());
}

// A move goes to the mailbox in its payload, or to ARCHIVE when none is given. Mailbox INBOX turns
// it into a restore, which takes ARCHIVE as the source when "from" is missing and passes on the
// rfcMessageId if there is one.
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
        ApplyCase{"RestoreFromTrashWithMessageId",
                  Type::move,
                  {{"mailbox", "INBOX"}, {"from", "TRASH"}, {"rfcMessageId", "<m1@x.test>"}},
                  "restoreToInbox 7 TRASH <m1@x.test>"},
        ApplyCase{"RestoreWithoutFromUsesArchive", Type::move, {{"mailbox", "INBOX"}}, "restoreToInbox 7 ARCHIVE -"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fenro
