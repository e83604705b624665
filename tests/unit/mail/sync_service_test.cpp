// One account's synchronisation over the store roles it is given.
#include "mail/sync/sync_service.h"
#include "fakes/failing_store_roles.h"
#include "fakes/fake_mail_provider.h"
#include "mail/sync/in_memory_message_store.h"
#include "support/text_search.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace fenro {
namespace {

using test::runTask;

const QString me = QStringLiteral("me@x.test");

// Cursors made from the same number compare equal, so a test can tell which step was saved last.
SyncCursorData cursorAt(int highestUid)
{
    SyncCursorData cursor;
    cursor.values["highestUid"] = highestUid;
    return cursor;
}

// The remote ids in the inbox, sorted.
std::vector<QString> inboxIds(InMemoryMessageStore& store)
{
    std::vector<QString> ids;
    for (const StoredMessage& message : runTask(store.messagesIn(me, vocabulary::folder::inbox)))
        ids.push_back(message.remoteId);
    // Sorting keeps the comparison independent of the order in which the store returns messages.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// A step that adds "2" and removes "gone", where removing fails the first
// time: what was stored before the failure stays, and the cursor stays put
// until a pass gets through the whole step.
TEST(SyncService, AStoreFailureKeepsTheOldCursorUntilAPassCompletesTheStep)
{
    auto store = std::make_shared<InMemoryMessageStore>();
    // Only the mailbox role goes through the failing wrapper. Cursors, accounts and sender rules
    // reach the store directly, and the test reads the results from the store itself, past the
    // wrapper.
    auto mailbox = std::make_shared<test::FailingMailboxStore>(store);
    auto provider = std::make_shared<test::FakeMailProvider>();
    runTask(store->registerAccount(me, vocabulary::providerType::imapSmtp));
    runTask(store->upsertMessage(StoredMessage{.accountId = me, .remoteId = "gone", .fromAddress = "a@b.test"}));
    runTask(store->saveCursor(me, vocabulary::folder::inbox, cursorAt(1)));
    const SyncResult step{.cursor = cursorAt(2), .changedIds = {"2"}, .removedIds = {"gone"}};
    // Queued twice because the failed pass uses up the first copy. The second pass starts from the
    // unchanged cursor and is told the same changes again.
    provider->syncResults = {step, step};
    provider->messages.insert("2", MailMessage{.remoteId = "2", .fromAddress = "friend@z.test"});
    SyncService service({.cursors = store, .accounts = store, .senderRules = store, .mailbox = mailbox}, provider,
                        ScreeningEngine{});

    // Failures are chosen by method name, so storing "2" still works and only the removal throws.
    mailbox->failing.insert(QStringLiteral("removeMessage"));
    EXPECT_THROW(runTask(service.syncAccount(me)), std::runtime_error);
    // The addition came before the failed removal and is not rolled back, so both messages are
    // there while the cursor still says 1.
    EXPECT_EQ(inboxIds(*store), (std::vector<QString>{"2", "gone"}));
    EXPECT_EQ(runTask(store->cursorFor(me, vocabulary::folder::inbox)), cursorAt(1));

    mailbox->failing.clear();
    runTask(service.syncAccount(me));
    // The repeated step meets "2" already stored and leaves it there once: replaying a step must
    // not duplicate messages.
    EXPECT_EQ(inboxIds(*store), std::vector<QString>{"2"});
    EXPECT_EQ(runTask(store->cursorFor(me, vocabulary::folder::inbox)), cursorAt(2));
}

// What a pass makes of the fetched messages and the reported changes: the
// provider's thread, the server's state, a short preview, the recipients,
// and the user's own sent mail accepted without screening.
TEST(SyncService, StoresThreadsServerStateAndShortPreviewsAndAppliesReportedChanges)
{
    auto store = std::make_shared<InMemoryMessageStore>();
    auto provider = std::make_shared<test::FakeMailProvider>();
    runTask(store->registerAccount(me, vocabulary::providerType::gmail));
    runTask(store->upsertMessage(StoredMessage{.accountId = me, .remoteId = "old", .fromAddress = "a@b.test"}));
    // Longer than a preview may be, so that the cut shows in the result.
    const QString longLine = QString(300, QLatin1Char('x'));
    provider->messages.insert("reply", MailMessage{.remoteId = "reply",
                                                   .fromAddress = "stranger@z.test",
                                                   .plainText = QStringLiteral("  first\n") + longLine,
                                                   .to = {"me@x.test", "team@x.test"},
                                                   .cc = {"boss@x.test"},
                                                   .threadId = QStringLiteral("thread-7"),
                                                   .serverState = {.isRead = true, .isStarred = true}});
    // The sender differs from the account's address on purpose: the message is accepted for lying
    // in the sent folder, not for its From address.
    provider->messages.insert("mine", MailMessage{.remoteId = "mine",
                                                  .fromAddress = "me-elsewhere@z.test",
                                                  .serverState = {.folder = vocabulary::folder::sent}});
    // "old" appears only as a state change and the provider holds no such message, so its move to
    // the archive has to work on the stored copy without fetching it.
    provider->syncResults = {SyncResult{
        .cursor = cursorAt(2),
        .changedIds = {"reply", "mine"},
        .stateChanges = {ServerStateChange{.remoteId = "old", .state = {.folder = vocabulary::folder::archive}}},
        .hasMore = true,
        .progress = SyncProgress{.stored = 2, .total = 40}}};

    // The temporary service lives until the end of this full expression, and runTask returns
    // before that, so the coroutine never outlives the object it runs on.
    const SyncPassOutcome outcome = runTask(SyncService(store, provider, ScreeningEngine{}).syncAccount(me));

    EXPECT_TRUE(outcome.hasMore);
    EXPECT_EQ(outcome.progress, (SyncProgress{.stored = 2, .total = 40}));
    const auto thread = test::messagesOf(runTask(store->messagesInThread(me, "thread-7")));
    ASSERT_EQ(thread.size(), 1u);
    EXPECT_TRUE(thread.front().isRead);
    EXPECT_TRUE(thread.front().isStarred);
    // Leading blanks are trimmed and the line break becomes one space. "first " takes 6 characters
    // and 134 of the 300 follow, which makes a preview of 140.
    EXPECT_EQ(thread.front().preview, QStringLiteral("first ") + longLine.left(134));
    // Being part of a thread, read and starred does not spare a stranger's message the screening.
    EXPECT_EQ(thread.front().screeningState, vocabulary::screening::pending);
    EXPECT_EQ(thread.front().to, (std::vector<QString>{"me@x.test", "team@x.test"}));
    EXPECT_EQ(thread.front().cc, std::vector<QString>{"boss@x.test"});
    const auto sent = runTask(store->messagesIn(me, vocabulary::folder::sent));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().screeningState, vocabulary::screening::accepted);
    EXPECT_EQ(runTask(store->messagesIn(me, vocabulary::folder::archive)).size(), 1u);
}

// Mail the mailbox held when it was connected is accepted, unless a rule
// says otherwise; mail that arrived later from a stranger waits in Screening.
// Arrival is the server's time, not the Date header; whoever the user has
// written to (the recipients of the account's sent mail) is known.
TEST(SyncService, ScreeningAppliesFromTheMomentOfConnecting)
{
    // The other times are offsets from this one, so the local time zone has no bearing on the
    // outcome.
    const QDateTime connected(QDate(2026, 3, 1), QTime(12, 0));
    const QDateTime before = connected.addDays(-30);
    const QDateTime after = connected.addSecs(60);
    // The receivedAt time decides when it is set, and date stands in when it is not. With neither,
    // the message counts as new.
    struct Case {
        const char* id;
        const char* from;
        std::optional<QDateTime> date;
        std::optional<QDateTime> receivedAt;
        QString expected;
    };
    // The rows come in contrasting pairs. "old-by-arrival" is dated 60 s after connecting but
    // arrived 30 days before, so it is accepted; "backdated" is the reverse and waits. One second
    // before the moment is old, 900 ms after it is new. The last row spells its address in other
    // capitals than the sent mail does, so matching must ignore case.
    const std::vector<Case> cases{
        {"old", "stranger@z.test", before, std::nullopt, vocabulary::screening::accepted},
        {"old-by-arrival", "stranger@z.test", after, before, vocabulary::screening::accepted},
        {"a-second-before", "stranger@z.test", connected.addSecs(-1), std::nullopt, vocabulary::screening::accepted},
        {"in-the-second-of-connecting", "stranger@z.test", connected.addMSecs(900), std::nullopt,
         vocabulary::screening::pending},
        {"new", "stranger@z.test", after, std::nullopt, vocabulary::screening::pending},
        {"backdated", "stranger@z.test", before, after, vocabulary::screening::pending},
        {"undated", "stranger@z.test", std::nullopt, std::nullopt, vocabulary::screening::pending},
        {"old-but-blocked", "spam@blocked.test", before, std::nullopt, vocabulary::screening::blocked},
        {"new-from-someone-written-to", "Colleague@Work.test", after, std::nullopt, vocabulary::screening::accepted},
    };
    auto store = std::make_shared<InMemoryMessageStore>();
    auto provider = std::make_shared<test::FakeMailProvider>();
    runTask(store->registerAccount(me, vocabulary::providerType::imapSmtp));
    runTask(store->markConnected(me, connected));
    // A second call must not move the moment. If it did, the mail dated 900 ms after connecting
    // would fall before the new moment, 60 s later, and be accepted unscreened.
    runTask(store->markConnected(me, after));
    // The rule covers the whole domain and outranks the acceptance of old mail: "old-but-blocked"
    // is 30 days older than the connection and is still blocked.
    runTask(store->saveSenderRule(me, SenderRule{.type = RuleType::domain,
                                                 .normalizedValue = "blocked.test",
                                                 .action = SenderAction::block}));
    // Sent by the account itself and filed as sent, so its recipient becomes a known
    // correspondent.
    provider->messages.insert("written", MailMessage{.remoteId = "written",
                                                     .fromAddress = me,
                                                     .date = before,
                                                     .to = {"colleague@work.test"},
                                                     .serverState = {.folder = vocabulary::folder::sent}});
    std::vector<QString> arriving;
    for (const Case& each : cases) {
        provider->messages.insert(each.id, MailMessage{.remoteId = each.id,
                                                       .fromAddress = each.from,
                                                       .date = each.date,
                                                       .receivedAt = each.receivedAt});
        arriving.push_back(each.id);
    }
    // The sent mail comes in a pass of its own, as another folder's would.
    provider->syncResults = {SyncResult{.cursor = cursorAt(1), .changedIds = {"written"}},
                             SyncResult{.cursor = cursorAt(2), .changedIds = arriving}};
    // Each pass takes the next queued result. The order matters: the first pass brings the sent
    // mail, and the second screens the arrivals against the recipients known from it.
    SyncService service(store, provider, ScreeningEngine{});
    runTask(service.syncAccount(me));
    runTask(service.syncAccount(me));

    EXPECT_EQ(runTask(store->connectedAt(me)), connected);
    for (const Case& each : cases) {
        const auto stored = runTask(store->findMessage(me, each.id));
        // Stops here for a missing message, since the next line dereferences the optional.
        ASSERT_TRUE(stored) << each.id;
        EXPECT_EQ(stored->screeningState, each.expected) << each.id;
    }
}

// An account never noted as connected screens all of its mail.
TEST(SyncService, AnAccountWithoutAConnectMomentScreensEveryStranger)
{
    auto store = std::make_shared<InMemoryMessageStore>();
    auto provider = std::make_shared<test::FakeMailProvider>();
    // markConnected is left out on purpose, so the store has no moment to compare dates with.
    runTask(store->registerAccount(me, vocabulary::providerType::imapSmtp));
    // A date this old would count as held before connecting if any recent moment were set; the
    // message must still wait.
    provider->messages.insert("1", MailMessage{.remoteId = "1",
                                               .fromAddress = "stranger@z.test",
                                               .date = QDateTime(QDate(2001, 1, 1), QTime(0, 0))});
    provider->syncResults = {SyncResult{.cursor = cursorAt(1), .changedIds = {"1"}}};
    runTask(SyncService(store, provider, ScreeningEngine{}).syncAccount(me));
    EXPECT_EQ(runTask(store->findMessage(me, "1"))->screeningState, vocabulary::screening::pending);
}

}  // namespace
}  // namespace fenro
