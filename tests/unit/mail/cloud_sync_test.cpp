// Gmail and Microsoft 365 accounts synchronised pass after pass against
// in-process services that keep a mailbox the way the real ones do.
#include "fakes/fake_gmail_service.h"
#include "fakes/fake_graph_service.h"
#include "mail/gmail/gmail_provider.h"
#include "mail/graph/graph_provider.h"
#include "mail/sync/in_memory_message_store.h"
#include "mail/sync/sync_service.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace fenro {
namespace {

using test::runTask;
using namespace std::chrono_literals;

const QString me = QStringLiteral("me@cloud.test");

// Hands out the same token whatever argument the client passes. The lambda is a coroutine and
// captures nothing, so a suspended call doesn't depend on the lambda object still being alive.
BearerJsonClient::TokenSource staticToken()
{
    return [](std::optional<QString>) -> QCoro::Task<QString> { co_return QStringLiteral("access-token"); };
}

// One account, its store and a provider over a service; each `pass` is one
// synchronisation pass as the scheduler runs it.
template <typename Service>
struct CloudAccount {
    // Members are destroyed in reverse order, so the provider goes before the service whose URL it
    // was given. Keep the service first.
    Service service;
    std::shared_ptr<InMemoryMessageStore> store = std::make_shared<InMemoryMessageStore>();
    // Null until the constructor of a derived account sets it, which has to happen before the
    // first pass.
    std::shared_ptr<MailProvider> provider;

    explicit CloudAccount(QString providerType) { runTask(store->registerAccount(me, providerType)); }
    // Builds a new SyncService each time, so nothing held in that object itself reaches the next
    // pass. What carries over lives in the store, the provider and the fake server.
    SyncPassOutcome pass() { return runTask(SyncService(store, provider, ScreeningEngine{}).syncAccount(me)); }
    // Passes until no older mail is left, at most `limit`.
    int passUntilDone(int limit)
    {
        for (int passes = 1; passes <= limit; ++passes) {
            if (!pass().hasMore)
                return passes;
        }
        // One more than the limit means older mail was still left, so a check for at most 5 passes
        // fails on the 6 returned here.
        return limit + 1;
    }
    std::vector<QString> idsIn(const QString& folder)
    {
        std::vector<QString> ids;
        for (const StoredMessage& message : runTask(store->messagesIn(me, folder)))
            ids.push_back(message.remoteId);
        // Sorted as text, so expectations don't depend on the store's order but must be written in
        // string order: "later", "m1", "new". Repeated ids are kept, which lets the size checks
        // catch a message stored twice.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // The message in whichever local folder holds it.
    std::optional<StoredMessage> stored(const QString& id)
    {
        // Folders are searched in this order and the first match wins. An empty result means the
        // message is in none of these four, which is how tests show that drafts and spam were left
        // out.
        for (const QString& folder : {vocabulary::folder::inbox, vocabulary::folder::archive, vocabulary::folder::sent,
                                      vocabulary::folder::trash}) {
            for (const StoredMessage& message : runTask(store->messagesIn(me, folder))) {
                if (message.remoteId == id)
                    return message;
            }
        }
        return std::nullopt;
    }
};

struct GmailAccount : CloudAccount<test::FakeGmailService> {
    GmailAccount() : CloudAccount(vocabulary::providerType::gmail)
    {
        // The base is fully built before this body runs, so the service can already give its URL.
        provider = std::make_shared<GmailProvider>(std::make_unique<GmailApi>(service.url(), staticToken()));
    }
};

struct GraphAccount : CloudAccount<test::FakeGraphService> {
    GraphAccount() : CloudAccount(vocabulary::providerType::microsoft)
    {
        provider = std::make_shared<GraphProvider>(std::make_unique<GraphApi>(service.url(), staticToken()));
    }
};

TEST(GmailSync, DraftAutosavesAndSpamNeverStallTheAccountAndSentMailIsFiledAsSent)
{
    GmailAccount account;
    account.service.addInboxMessages(2);
    account.service.add({.id = "sent1", .labels = {"SENT"}, .from = "me@gmail.test", .subject = "My own"});
    account.pass();

    // Draft, spam and ordinary mail reach the same pass, so a change that isn't stored would show
    // up here if it held back the message behind it.
    account.service.autosaveDraft("d1");
    account.service.add({.id = "junk", .labels = {"SPAM", "UNREAD"}, .from = "x@spam.test", .subject = "Win"});
    account.service.add({.id = "new", .labels = {"INBOX", "UNREAD"}, .from = "friend@z.test", .subject = "Hi"});
    account.pass();
    // Read after the second pass, so the difference below covers the third pass alone.
    const int requestsBefore = account.service.requestCount();
    account.pass();

    EXPECT_EQ(account.idsIn(vocabulary::folder::inbox), (std::vector<QString>{"m1", "m2", "new"}));
    EXPECT_EQ(account.idsIn(vocabulary::folder::sent), std::vector<QString>{"sent1"});
    EXPECT_EQ(account.stored("sent1")->screeningState, vocabulary::screening::accepted);
    EXPECT_FALSE(account.stored("d1"));
    EXPECT_FALSE(account.stored("junk"));
    // The cursor moved past the draft: the last pass read the mailbox's
    // history id and one empty history page.
    EXPECT_EQ(account.service.requestCount() - requestsBefore, 2);
}

TEST(GmailSync, LabelChangesOnTheServerBecomeFolderReadAndStarState)
{
    GmailAccount account;
    account.service.addInboxMessages(4);
    account.pass();

    // relabel takes the labels to add, then those to remove. m1 loses INBOX and gains nothing,
    // which files it under archive; losing UNREAD makes m2 read.
    account.service.relabel("m1", {}, {"INBOX"});
    account.service.relabel("m2", {"STARRED"}, {"UNREAD"});
    account.service.relabel("m3", {"TRASH"}, {"INBOX"});
    account.service.relabel("m4", {"SPAM"}, {"INBOX"});
    account.pass();

    EXPECT_EQ(account.idsIn(vocabulary::folder::archive), std::vector<QString>{"m1"});
    EXPECT_EQ(account.idsIn(vocabulary::folder::inbox), std::vector<QString>{"m2"});
    EXPECT_EQ(account.idsIn(vocabulary::folder::trash), std::vector<QString>{"m3"});
    EXPECT_FALSE(account.stored("m4"));
    EXPECT_TRUE(account.stored("m2")->isRead);
    EXPECT_TRUE(account.stored("m2")->isStarred);
    EXPECT_FALSE(account.stored("m1")->isRead);
}

TEST(GmailSync, EveryHistoryPageIsReadSoNoChangeIsLost)
{
    GmailAccount account;
    // A first pass over the empty mailbox sets the cursor, so the messages added next arrive as
    // history records and not through the initial listing.
    account.pass();
    // More records than one history page holds.
    account.service.addInboxMessages(620);

    account.pass();

    EXPECT_EQ(account.idsIn(vocabulary::folder::inbox).size(), 620u);
}

// A page token the listing kept from an earlier pass is refused: the listing
// starts again instead of failing every pass until the history expires.
TEST(GmailSync, ARefusedPageTokenStartsTheListingAgain)
{
    GmailAccount account;
    account.service.addInboxMessages(150);
    // One pass takes 100 of the 150, so a page token is now pending. Without one the rest of the
    // test would prove nothing, hence ASSERT.
    ASSERT_TRUE(account.pass().hasMore);

    account.service.expirePageTokens();
    account.service.add({.id = "new", .labels = {"INBOX"}, .from = "friend@z.test", .subject = "Hi"});
    const int passes = account.passUntilDone(5);

    EXPECT_LE(passes, 5);
    // 150 plus the new one: messages listed a second time after the restart must not be stored
    // twice.
    EXPECT_EQ(account.idsIn(vocabulary::folder::inbox).size(), 151u);
}

// A message added while the history is read, after its records and before
// the page's history id: the next pass still finds it.
TEST(GmailSync, AChangeLandingWhileTheHistoryIsReadIsFoundByTheNextPass)
{
    GmailAccount account;
    account.service.addInboxMessages(2);
    account.passUntilDone(3);

    account.service.addDuringNextHistoryPage({.id = "landed", .labels = {"INBOX"}, .from = "a@z.test", .subject = "Hi"});
    account.pass();
    account.pass();

    EXPECT_EQ(account.idsIn(vocabulary::folder::inbox), (std::vector<QString>{"landed", "m1", "m2"}));
}

TEST(GmailSync, AnExpiredHistoryRefillsTheMailboxInsteadOfEmptyingIt)
{
    GmailAccount account;
    account.service.addInboxMessages(3);
    account.pass();

    account.service.expireHistory();
    account.service.add({.id = "new", .labels = {"INBOX"}, .from = "friend@z.test", .subject = "Hi"});
    account.passUntilDone(5);
    // Arrives after the refill, to show that the account has a working cursor again and picks up
    // single changes.
    account.service.add({.id = "later", .labels = {"INBOX"}, .from = "friend@z.test", .subject = "Again"});
    account.pass();

    EXPECT_EQ(account.idsIn(vocabulary::folder::inbox), (std::vector<QString>{"later", "m1", "m2", "m3", "new"}));
}

TEST(GmailSync, TheWholeMailboxArrivesInBatchedStepsThroughThrottling)
{
    GmailAccount account;
    account.service.addInboxMessages(250);
    account.service.setLatency(5ms);

    const SyncPassOutcome first = account.pass();
    // Throttling starts only after the first pass, whose progress is checked on its own; the
    // leading 1 below counts that pass.
    account.service.throttleNext(2, 1);
    const int passes = 1 + account.passUntilDone(5);

    EXPECT_TRUE(first.hasMore);
    EXPECT_EQ(first.progress, (SyncProgress{.stored = 100, .total = 250}));
    // Three pages of the mailbox and one of the (empty) Trash.
    EXPECT_EQ(passes, 4);
    EXPECT_EQ(account.idsIn(vocabulary::folder::inbox).size(), 250u);
    // Pages of 100, 100 and 50 in batches of at most 50 give 2 + 2 + 1 = 5; the empty Trash adds
    // none.
    EXPECT_EQ(account.service.batchCount(), 5);
    EXPECT_EQ(account.service.largestBatch(), 50);
}

TEST(GmailSync, TheTrashIsBackfilledIntoTheLocalTrashAndSpamStaysOut)
{
    GmailAccount account;
    // More than one page of 100, so the Trash has to be reached although the listing of other mail
    // itself spans passes.
    account.service.addInboxMessages(120);
    account.service.add({.id = "binned", .labels = {"TRASH"}, .from = "a@x.test", .subject = "Old"});
    account.service.add({.id = "binned-read", .labels = {"TRASH", "STARRED"}, .from = "b@x.test", .subject = "Older"});
    account.service.add({.id = "junk", .labels = {"SPAM"}, .from = "x@spam.test", .subject = "Win"});

    account.passUntilDone(5);

    EXPECT_EQ(account.idsIn(vocabulary::folder::inbox).size(), 120u);
    EXPECT_EQ(account.idsIn(vocabulary::folder::trash), (std::vector<QString>{"binned", "binned-read"}));
    EXPECT_TRUE(account.stored("binned-read")->isStarred);
    EXPECT_FALSE(account.stored("junk"));
}

TEST(GraphSync, ReadingElsewhereStaysReadAndMovesBetweenTrackedFoldersKeepTheMessage)
{
    GraphAccount account;
    account.service.addInboxMessages(4);
    account.passUntilDone(3);

    account.service.markRead("m1", true);
    account.service.moveTo("m2", "archive");
    // No local folder mirrors junkemail, so for the store this move is a removal, unlike the moves
    // to archive and deleteditems.
    account.service.moveTo("m3", "junkemail");
    account.pass();
    account.service.moveTo("m4", "deleteditems");
    account.pass();
    // Nothing changed on the server since the last pass, so the folders must come out the same.
    account.pass();

    EXPECT_TRUE(account.stored("m1")->isRead);
    EXPECT_EQ(account.idsIn(vocabulary::folder::inbox), std::vector<QString>{"m1"});
    EXPECT_EQ(account.idsIn(vocabulary::folder::archive), std::vector<QString>{"m2"});
    EXPECT_EQ(account.idsIn(vocabulary::folder::trash), std::vector<QString>{"m4"});
    EXPECT_FALSE(account.stored("m3"));
    EXPECT_EQ(account.stored("m2")->threadId, QString("conv-m2"));
}

TEST(GraphSync, AMessageKeepsItsIdThroughArchiveAndRestore)
{
    GraphAccount account;
    account.service.addInboxMessages(1);
    account.pass();

    // The provider was built without the store, so this changes the server only; the local folder
    // follows when the next pass reads the move back.
    runTask(account.provider->move("m1", vocabulary::folder::archive));
    account.pass();
    EXPECT_EQ(account.idsIn(vocabulary::folder::archive), std::vector<QString>{"m1"});
    runTask(account.provider->restoreToInbox("m1", vocabulary::folder::archive, std::nullopt));
    account.pass();

    EXPECT_EQ(account.service.folderOf("m1"), "inbox");
    EXPECT_EQ(account.idsIn(vocabulary::folder::inbox), std::vector<QString>{"m1"});
}

TEST(GraphSync, AnExpiredDeltaRefillsInsteadOfEmptying)
{
    GraphAccount account;
    account.service.addInboxMessages(3);
    account.passUntilDone(3);

    // The passes after this have to list the mail anew; the three stored messages must neither
    // vanish nor appear twice.
    account.service.expireDeltaTokens();
    account.service.add({.id = "new", .from = "friend@z.test", .subject = "Hi"});
    account.passUntilDone(3);

    EXPECT_EQ(account.idsIn(vocabulary::folder::inbox), (std::vector<QString>{"m1", "m2", "m3", "new"}));
}

// Many mailboxes have no Archive folder: the others still synchronise.
TEST(GraphSync, AMailboxWithoutAnArchiveFolderStillSynchronises)
{
    GraphAccount account;
    account.service.removeFolder("archive");
    account.service.addInboxMessages(3);

    account.passUntilDone(3);

    EXPECT_EQ(account.idsIn(vocabulary::folder::inbox), (std::vector<QString>{"m1", "m2", "m3"}));
}

TEST(GraphSync, TheWholeMailboxArrivesInBatchedSteps)
{
    GraphAccount account;
    account.service.addInboxMessages(450);
    account.service.setLatency(5ms);

    const SyncPassOutcome first = account.pass();
    const int passes = 1 + account.passUntilDone(5);

    EXPECT_TRUE(first.hasMore);
    EXPECT_EQ(first.progress, (SyncProgress{.stored = 200, .total = 450}));
    // 200 + 200 + 50 messages take three passes; unlike the Gmail case, no extra pass follows for
    // the Trash.
    EXPECT_EQ(passes, 3);
    EXPECT_EQ(account.idsIn(vocabulary::folder::inbox).size(), 450u);
    EXPECT_EQ(account.service.largestBatch(), 20);
    // Batches of at most 20 for each step: 10 + 10 + 3 = 23.
    EXPECT_EQ(account.service.batchCount(), 23);
}

}  // namespace
}  // namespace fenro
