/*
 * Drives the mail controller as its user interface would, over an in-memory store, fake providers
 * that record their calls, and a manual clock. A typical test writes messages, calls restoreWith
 * so that the controller publishes its accounts and list, runs one action, and then compares the
 * store, the published state, the queue of pending operations and the provider's calls. Messages
 * written before restoreWith appear in the published list; later ones reach the store without the
 * controller noticing. Actions change the store and queue an operation that is replayed against
 * the server, at once or in a later action or sync. Parameterised suites run the same checks over
 * several actions.
 */
#include "unit/mail/mail_controller_fixture.h"
#include "support/text_search.h"

#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <set>

namespace fenro {
namespace {

using test::runTask;
using Fixture = test::MailControllerFixture;

// Both tasks are created before either is waited for, so the second call has to join or reuse the
// first restore instead of reading the store itself.
TEST(MailControllerRestore, TwoCallsAtOnceReadTheStoreOnce)
{
    Fixture fixture;
    auto first = fixture.controller->ensureRestored();
    auto second = fixture.controller->ensureRestored();
    runTask(std::move(first));
    runTask(std::move(second));

    EXPECT_EQ(fixture.storeReads, 1);
    // No account was registered, so there is nothing to synchronise on a schedule.
    EXPECT_FALSE(fixture.controller->schedulerRunning());
}

TEST(MailControllerStore, OverlappingFirstReadsShareOneRead)
{
    Fixture fixture;
    QPromise<void> gate;
    gate.start();
    // Must be set before the first operation, because the store callback looks at the gate when a
    // read begins.
    fixture.storeGate = gate.future();

    // This read stops at the closed gate, so allDrafts starts while the store is still being
    // opened.
    auto folder = fixture.controller->folderFor("ARCHIVE");
    auto drafts = fixture.controller->allDrafts();
    // The gate has to open before runTask is called: both tasks wait for it and nothing later
    // would finish it.
    gate.finish();
    runTask(std::move(folder));
    runTask(std::move(drafts));

    EXPECT_EQ(fixture.storeReads, 1);
}

// The actions take different routes through the controller: archive, screening, search, drafts,
// snooze and sync. The single read counted is the one made by the restore, as the fixture's own
// puts bypass the controller's store callback.
TEST(MailControllerStore, EveryLaterOperationReusesTheStoreItRead)
{
    Fixture fixture;
    const auto message = fixture.put(fixture.message("7"));
    fixture.restoreWith({Fixture::me});

    runTask(fixture.controller->archive(message));
    runTask(fixture.controller->decide(message, true, false));
    runTask(test::textSearch(*fixture.controller, "subject"));
    runTask(fixture.controller->saveEditorDraft({.id = "d1", .accountId = Fixture::me}));
    runTask(fixture.controller->snooze(message, fixture.clock->now().addSecs(60)));
    runTask(fixture.controller->sync());

    EXPECT_EQ(fixture.storeReads, 1);
}

// A failed read must not be remembered, or the controller would stay unusable after one locked
// database.
TEST(MailControllerStore, AFailedReadIsRaisedAndTheNextOperationReadsAgain)
{
    Fixture fixture;
    fixture.failingStoreReads = 1;

    EXPECT_THROW(runTask(fixture.controller->folderFor("ARCHIVE")), std::runtime_error);
    fixture.put(fixture.message("7"));
    fixture.restoreWith({Fixture::me});

    EXPECT_EQ(fixture.listedIds(), std::vector<QString>{"7"});
    // The callback counts a read before it fails, so the failed one and the restore's make two.
    EXPECT_EQ(fixture.storeReads, 2);
}

TEST(MailControllerRestore, PublishesAccountsAndListAndStartsTheSchedulerWithoutSyncing)
{
    Fixture fixture;
    fixture.put(fixture.message("old", 1));
    // Belongs to the second account and is the newer one, so the expected order shows one list
    // merged by date, not one account after the other.
    fixture.put(fixture.message("new", 2, Fixture::other));

    fixture.restoreWith({Fixture::me, Fixture::other});

    EXPECT_EQ(fixture.controller->state().accounts, (std::vector<QString>{Fixture::me, Fixture::other}));
    EXPECT_EQ(fixture.listedIds(), (std::vector<QString>{"new", "old"}));
    EXPECT_TRUE(fixture.controller->schedulerRunning());
    // Restoring reads just the store. The first contact with the server is left to the scheduler
    // or to an explicit sync.
    EXPECT_TRUE(fixture.provider()->calls.isEmpty());
}

// Tries the page size of 50 from both sides. With exactly 50 stored, hasMore is true although
// nothing is left: a full page is taken as a sign of more, and a later load finds the end.
TEST(MailControllerRestore, HasMoreWhenAnAccountFillsItsPage)
{
    for (const auto& [stored, expected] : std::vector<std::pair<int, bool>>{{49, false}, {50, true}, {51, true}}) {
        Fixture fixture;
        for (int i = 0; i < stored; ++i)
            fixture.put(fixture.message(QString::number(i), i));
        fixture.restoreWith({Fixture::me});

        EXPECT_EQ(fixture.controller->state().hasMore, expected) << stored;
        EXPECT_EQ(fixture.controller->state().messages.size(), static_cast<size_t>(std::min(stored, 50))) << stored;
    }
}

TEST(MailControllerRestore, LoadMoreReadsOnlyTheNextPage)
{
    Fixture fixture;
    for (int i = 0; i < 130; ++i)
        fixture.put(fixture.message(QString::number(i), i));
    fixture.restoreWith({Fixture::me});
    // Reading the shown pages again would fail from here on.
    fixture.controllerStore->failing.insert(QStringLiteral("messagesFor"));

    runTask(fixture.controller->loadMore());
    // 50 from the restore and 50 from this page, with messagesFor made to fail in between, so the
    // shown pages cannot have been read again through it.
    EXPECT_EQ(fixture.controller->state().messages.size(), 100u);
    EXPECT_TRUE(fixture.controller->state().hasMore);

    // Mail that arrives meanwhile shifts the pages by one; nothing is listed twice.
    fixture.put(fixture.message(QStringLiteral("newest"), 1000));
    runTask(fixture.controller->loadMore());
    // The store now holds 131 messages. The 100 shown grow by the 30 oldest; "newest" lies ahead
    // of the pages being read and is left out of the list.
    EXPECT_EQ(fixture.controller->state().messages.size(), 130u);
    EXPECT_FALSE(fixture.controller->state().hasMore);
    const auto ids = fixture.listedIds();
    // A set drops duplicates, so equal sizes mean that no id is listed twice.
    EXPECT_EQ(std::set<QString>(ids.begin(), ids.end()).size(), ids.size());
}

// One user action: what it leaves in the store and what it asks of the server.
struct ActionCase {
    const char* name;
    // Takes the message by value, so a case can alter its copy before acting without touching what
    // the test stored.
    std::function<QCoro::Task<>(MailController&, StoredMessage)> act;
    QString expectedFolder;
    bool expectedRead;
    bool expectedStarred;
    QString expectedCall;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ActionCase. Without it a failure would print the raw bytes of the case.
void PrintTo(const ActionCase& actionCase, std::ostream* out)
{
    *out << actionCase.name;
}

class MailControllerAction : public testing::TestWithParam<ActionCase> {};

TEST_P(MailControllerAction, ChangesTheStoreFirstThenReplaysAgainstTheServer)
{
    Fixture fixture;
    StoredMessage message = fixture.message("7");
    // Restoring hands this id to the server, and the RestoreFromTrash case expects it at the end
    // of the recorded call.
    message.rfcMessageId = "<m7@z.test>";
    fixture.put(message);
    fixture.restoreWith({Fixture::me});

    runTask(GetParam().act(*fixture.controller, message));

    const auto located = fixture.locate("7");
    ASSERT_TRUE(located);
    EXPECT_EQ(located->folder, GetParam().expectedFolder);
    EXPECT_EQ(located->message.isRead, GetParam().expectedRead);
    EXPECT_EQ(located->message.isStarred, GetParam().expectedStarred);
    // Compares the complete list, so an additional server call fails the test as well as a wrong
    // one.
    EXPECT_EQ(fixture.provider()->calls, QStringList{GetParam().expectedCall});
    // An operation leaves the queue once its replay succeeds.
    EXPECT_TRUE(fixture.pending().empty());
}

// RestoreFromTrash also starts from a message in INBOX, so its folder check alone proves little;
// what tells it apart is the recorded call with the source folder and the message id. The last
// lambda names the tests after their cases, and GoogleTest accepts just letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(
    Operations, MailControllerAction,
    testing::Values(
        ActionCase{"SetRead", [](MailController& c, StoredMessage m) { return c.setRead(m, true); }, "INBOX", true,
                   false, "markRead 7 true"},
        ActionCase{"SetUnread",
                   [](MailController& c, StoredMessage m) {
                       // Sets the flag on the lambda's copy, so that marking as unread is a real
                       // change from what the controller is given. The stored message was unread
                       // from the start.
                       m.isRead = true;
                       return c.setRead(m, false);
                   },
                   "INBOX", false, false, "markRead 7 false"},
        ActionCase{"Star", [](MailController& c, StoredMessage m) { return c.toggleStar(m); }, "INBOX", false, true,
                   "setStarred 7 true"},
        ActionCase{"Archive", [](MailController& c, StoredMessage m) { return c.archive(m); }, "ARCHIVE", false, false,
                   "move 7 ARCHIVE"},
        ActionCase{"Delete", [](MailController& c, StoredMessage m) { return c.deleteMessage(m); }, "TRASH", false,
                   false, "delete 7"},
        ActionCase{"RestoreFromTrash", [](MailController& c, StoredMessage m) { return c.restore(m, "TRASH"); },
                   "INBOX", false, false, "restoreToInbox 7 TRASH <m7@z.test>"},
        ActionCase{"ReportSpam", [](MailController& c, StoredMessage m) { return c.reportSpam(m); }, "TRASH", false,
                   false, "markSpam 7"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MailController, UnreachableServerKeepsTheLocalChangeAndTheQueuedOperation)
{
    Fixture fixture;
    const auto message = fixture.put(fixture.message("7"));
    fixture.restoreWith({Fixture::me});
    // Makes the fake provider fail its move call, as an unreachable server would.
    fixture.provider()->failing.insert("move");

    runTask(fixture.controller->archive(message));

    EXPECT_EQ(fixture.locate("7")->folder, "ARCHIVE");
    ASSERT_EQ(fixture.pending().size(), 1u);
    // The action tried the replay at once, and the failure was counted on the queued operation.
    EXPECT_EQ(fixture.pending().at(0).attempts, 1);
    // A replay that will be tried again is not shown as an error.
    EXPECT_FALSE(fixture.controller->state().error);
}

TEST(MailController, AnOperationGivenUpAfterFiveFailuresIsAnnounced)
{
    Fixture fixture;
    const auto message = fixture.put(fixture.message("7"));
    fixture.restoreWith({Fixture::me});
    fixture.provider()->failing.insert("move");
    // Must be connected before the actions run, because a spy records just the signals sent after
    // its creation.
    QSignalSpy abandoned(fixture.controller.get(), &MailController::operationAbandoned);

    // Each archive queues the same operation again and replays it at once.
    for (int attempt = 0; attempt < OperationQueueStore::maxAttempts; ++attempt)
        runTask(fixture.controller->archive(message));

    // An identical operation joins the waiting one and keeps its count of failures. Had each
    // archive been queued separately, the later ones would still be pending with fewer attempts.
    EXPECT_TRUE(fixture.pending().empty());
    ASSERT_EQ(abandoned.size(), 1);
    // The first three arguments are account, message and kind of action. The fourth, the
    // operation's id, is left out because the test cannot know it beforehand.
    EXPECT_EQ(abandoned.at(0).mid(0, 3), (QList<QVariant>{Fixture::me, "7", "archive"}));
    // Giving up on the server does not undo the change in the store.
    EXPECT_EQ(fixture.locate("7")->folder, "ARCHIVE");
}

TEST(MailController, ActionWithoutAProviderStaysQueued)
{
    Fixture fixture;
    const auto message = fixture.put(fixture.message("7"));
    fixture.restoreWith({Fixture::me});
    // From here on the controller gets no provider for the account, which is a different failure
    // from a provider whose calls fail.
    fixture.accounts->unavailable.insert(Fixture::me);

    EXPECT_NO_THROW(runTask(fixture.controller->toggleStar(message)));

    EXPECT_TRUE(fixture.locate("7")->message.isStarred);
    EXPECT_EQ(fixture.pending().size(), 1u);
}

TEST(MailControllerProviders, EachAccountBuildsItsProviderOnceAcrossActionsAndSyncs)
{
    Fixture fixture;
    const auto mine = fixture.put(fixture.message("1", 1));
    const auto theirs = fixture.put(fixture.message("2", 2, Fixture::other));
    fixture.restoreWith({Fixture::me, Fixture::other});

    runTask(fixture.controller->archive(mine));
    runTask(fixture.controller->toggleStar(mine));
    runTask(fixture.controller->reportSpam(theirs));
    runTask(fixture.controller->sync());

    // Four uses across two accounts lead to two lookups, so the provider built for an account's
    // first action serves the later ones and the sync too.
    EXPECT_EQ(fixture.accounts->lookups, (QStringList{"me@x.test imap_smtp", "other@y.test imap_smtp"}));
    // Just the first two calls are compared, since the sync adds its own after them.
    EXPECT_EQ(fixture.provider()->calls.mid(0, 2), (QStringList{"move 1 ARCHIVE", "setStarred 1 true"}));
    EXPECT_TRUE(fixture.pending().empty());
}

// A failed build must not be cached. The star set while no provider was available is replayed
// before the new archive, so the server sees the changes in the order the user made them.
TEST(MailControllerProviders, AProviderThatCouldNotBeBuiltIsBuiltOnTheNextUseAndReplaysWhatWaited)
{
    Fixture fixture;
    const auto message = fixture.put(fixture.message("7"));
    fixture.restoreWith({Fixture::me});
    fixture.accounts->unavailable.insert(Fixture::me);
    runTask(fixture.controller->toggleStar(message));

    fixture.accounts->unavailable.clear();
    runTask(fixture.controller->archive(message));

    EXPECT_EQ(fixture.provider()->calls, (QStringList{"setStarred 7 true", "move 7 ARCHIVE"}));
    EXPECT_TRUE(fixture.pending().empty());
}

TEST(MailControllerProviders, AnAccountConnectedAgainGetsAProviderOfItsNewType)
{
    Fixture fixture;
    // Registered by hand because restoreWith gives its accounts the IMAP type.
    runTask(fixture.store->registerAccount(Fixture::me, vocabulary::providerType::gmail));
    const auto message = fixture.put(fixture.message("7"));
    runTask(fixture.controller->ensureRestored());
    runTask(fixture.controller->archive(message));

    // Connecting the same address again replaces the account's type, so the Gmail provider already
    // built must be dropped.
    runTask(fixture.controller->connectImap({.email = Fixture::me, .imapHost = "imap.x.test"}));
    runTask(fixture.controller->setRead(message, true));

    // The second lookup uses the new type. There is no third, so setRead shares the provider built
    // after the reconnection.
    EXPECT_EQ(fixture.accounts->lookups, (QStringList{"me@x.test gmail", "me@x.test imap_smtp"}));
}

TEST(MailController, OpeningAMessageWithAStoredBodyOnlyReplaysMarkRead)
{
    Fixture fixture;
    const auto message = fixture.put(fixture.message("7"));
    runTask(fixture.store->saveBody(Fixture::me, "7", QString("stored text"), QString("<p>stored</p>")));
    fixture.restoreWith({Fixture::me});

    const StoredBody body = runTask(fixture.controller->openMessage(message));

    EXPECT_EQ(body, (StoredBody{"stored text", "<p>stored</p>"}));
    // A single call to the server: the body comes from the store and is not fetched again.
    EXPECT_EQ(fixture.provider()->calls, QStringList{"markRead 7 true"});
    // The published list is updated too, so the message stops showing as unread without a reload.
    EXPECT_TRUE(fixture.controller->state().messages.at(0).isRead);
}

TEST(MailController, OpeningAMessageFetchesAndKeepsAMissingBody)
{
    Fixture fixture;
    const auto message = fixture.put(fixture.message("7"));
    const MailAttachment attachment{.id = "2", .filename = "a.pdf", .mimeType = "application/pdf", .size = 3};
    // The fake provider serves full messages by remote id. The stored message has a preview but no
    // body, which makes opening it fetch this one.
    fixture.provider()->messages.insert(
        "7", MailMessage{.remoteId = "7", .plainText = "full text", .html = "<b>full</b>", .attachments = {attachment}});
    fixture.restoreWith({Fixture::me});

    const StoredBody body = runTask(fixture.controller->openMessage(message));

    EXPECT_EQ(body, (StoredBody{"full text", "<b>full</b>"}));
    // The fetched body is written to the store, so the next opening can do without the server. The
    // attachment list is kept in the same step.
    EXPECT_EQ(runTask(fixture.store->bodyFor(Fixture::me, "7")), body);
    EXPECT_EQ(runTask(fixture.controller->attachmentsFor(message)), std::vector<MailAttachment>{attachment});
}

TEST(MailController, OpeningAMessageOfflineShowsThePreviewAndStoresNoBody)
{
    Fixture fixture;
    const auto message = fixture.put(fixture.message("7"));
    fixture.provider()->failing.insert("fetchMessage");
    fixture.restoreWith({Fixture::me});

    const StoredBody body = runTask(fixture.controller->openMessage(message));

    EXPECT_EQ(body, (StoredBody{"Preview of 7", std::nullopt}));
    // The preview stands in for the body on screen but is not saved as one; otherwise a later
    // opening would find a stored body and not fetch the real text.
    EXPECT_FALSE(runTask(fixture.store->bodyFor(Fixture::me, "7")));
}

TEST(MailController, ReportingSpamDropsTheMessageFromTheListWithoutReloading)
{
    Fixture fixture;
    const auto spam = fixture.put(fixture.message("7", 1));
    fixture.put(fixture.message("8", 2));
    fixture.restoreWith({Fixture::me});
    // Reaches the store but not the published list. It would appear if reporting spam read the
    // list again.
    fixture.put(fixture.message("arrived-meanwhile", 3));
    // Counts "7" and "8"; the message written after the restore is not included yet.
    ASSERT_EQ(fixture.controller->state().unreadCount(), 2);

    runTask(fixture.controller->reportSpam(spam));

    EXPECT_EQ(fixture.listedIds(), std::vector<QString>{"8"});
    EXPECT_EQ(fixture.controller->state().unreadCount(), 1) << "the counts follow the hidden message";
}

TEST(MailController, MarkAllReadReadsUnreadMailBeyondTheLoadedPage)
{
    Fixture fixture;
    // Twenty more than a page, so the oldest messages are stored but not in the published list.
    const int stored = MailController::pageSize + 20;
    for (int i = 0; i < stored; ++i)
        fixture.put(fixture.message(QString::number(i), i));
    fixture.restoreWith({Fixture::me});
    // The unread count covers the whole inbox in the store, not just the page that is listed.
    ASSERT_EQ(fixture.controller->state().unreadCount(), stored);

    runTask(fixture.controller->markAllRead());

    EXPECT_EQ(fixture.controller->state().unreadCount(), 0);
    // One markRead call for each message, including those beyond the page.
    EXPECT_EQ(fixture.provider(Fixture::me)->calls.size(), stored);
    // "0" has the earliest date and so lies outside the first page.
    EXPECT_TRUE(fixture.locate("0")->message.isRead);
}

TEST(MailController, MarkAllReadReadsEveryUnreadInboxMessageAndDrainsEachAccountOnce)
{
    Fixture fixture;
    fixture.put(fixture.message("1", 1));
    fixture.put(fixture.message("2", 2, Fixture::other));
    StoredMessage screened = fixture.message("3", 3);
    // Mail waiting to be screened is not part of the inbox, so marking the inbox as read must
    // leave it unread, in the store and on the server.
    screened.screeningState = vocabulary::screening::pending;
    fixture.put(screened);
    fixture.restoreWith({Fixture::me, Fixture::other});

    runTask(fixture.controller->markAllRead());

    EXPECT_EQ(fixture.controller->state().unreadCount(), 0);
    EXPECT_EQ(fixture.provider(Fixture::me)->calls, QStringList{"markRead 1 true"});
    EXPECT_EQ(fixture.provider(Fixture::other)->calls, QStringList{"markRead 2 true"});
    EXPECT_FALSE(fixture.locate("3")->message.isRead);
}

TEST(MailControllerScreening, AcceptingADomainDecidesOnlyThisMessage)
{
    Fixture fixture;
    StoredMessage first = fixture.message("1", 1);
    first.fromAddress = "ann@shop.test";
    first.screeningState = vocabulary::screening::pending;
    // Copied after the state and thread fields were set, so the second message is pending too and
    // shares the domain, differing in id and sender.
    StoredMessage second = first;
    second.remoteId = "2";
    second.fromAddress = "bob@shop.test";
    fixture.put(first);
    fixture.put(second);
    fixture.restoreWith({Fixture::me});

    // The flags mean accept and whole domain. With the second one set, the rule holds "shop.test",
    // the part after the @, instead of the full address.
    const SenderRule rule = runTask(fixture.controller->decide(first, true, true));

    EXPECT_EQ(rule, (SenderRule{RuleType::domain, "shop.test", SenderAction::accept, 0}));
    EXPECT_EQ(runTask(fixture.store->senderRules(Fixture::me)), std::vector<SenderRule>{rule});
    EXPECT_EQ(fixture.controller->state().inbox().size(), 1u);
    ASSERT_EQ(fixture.controller->state().screening().size(), 1u);
    // The rule is for mail yet to come. A message from the same domain that is already waiting
    // still needs its own decision.
    EXPECT_EQ(fixture.controller->state().screening().at(0).remoteId, "2");
    // The callback runs once for the decision and receives the account along with the rule.
    ASSERT_EQ(fixture.decidedRules.size(), 1u);
    EXPECT_EQ(fixture.decidedRules[0], std::make_pair(Fixture::me, rule));
}

TEST(MailControllerScreening, BlockingAnAddressAndUndoingIt)
{
    Fixture fixture;
    StoredMessage message = fixture.message("1");
    // Blanks and capitals show that the rule is built from the trimmed, lower-case address, so
    // later mail matches however the sender is written.
    message.fromAddress = "  Spammer@Bad.test ";
    message.screeningState = vocabulary::screening::pending;
    fixture.put(message);
    fixture.restoreWith({Fixture::me});

    const SenderRule rule = runTask(fixture.controller->decide(message, false, false));
    EXPECT_EQ(rule, (SenderRule{RuleType::address, "spammer@bad.test", SenderAction::block, 0}));
    EXPECT_EQ(fixture.locate("1")->message.screeningState, vocabulary::screening::blocked);
    EXPECT_TRUE(fixture.controller->state().screening().empty());

    // Undoing takes the rule that decide returned, removes it from the store and puts the message
    // back among those to be screened.
    runTask(fixture.controller->undoDecision(message, rule));
    EXPECT_TRUE(runTask(fixture.store->senderRules(Fixture::me)).empty());
    EXPECT_EQ(fixture.controller->state().screening().size(), 1u);
}

// Accepting or blocking mail whose sender names no one decides that message
// alone: no rule is stored or shared, so later mail of that kind still waits.
TEST(MailControllerScreening, AnUnusableSenderNeverBecomesARule)
{
    // No sender, blanks, empty angle brackets, and a name without an @: none of them yields an
    // address or a domain to match.
    for (const QString& sender : {QString(), QStringLiteral("  "), QStringLiteral("<>"), QStringLiteral("Alice")}) {
        for (const bool wholeDomain : {false, true}) {
            // A new fixture for each combination, so a rule left by one sender cannot affect the
            // checks for the next.
            Fixture fixture;
            StoredMessage message = fixture.message("1");
            message.fromAddress = sender;
            message.screeningState = vocabulary::screening::pending;
            fixture.put(message);
            fixture.restoreWith({Fixture::me});

            runTask(fixture.controller->decide(message, true, wholeDomain));

            // The decision still takes effect on the message itself.
            EXPECT_EQ(fixture.locate("1")->message.screeningState, vocabulary::screening::accepted);
            EXPECT_TRUE(runTask(fixture.store->senderRules(Fixture::me)).empty()) << sender.toStdString();
            EXPECT_TRUE(fixture.decidedRules.empty()) << sender.toStdString();
        }
    }
}

TEST(MailControllerQueries, FoldersStarredSearchAndThreadsSpanEveryAccount)
{
    Fixture fixture;
    auto undated = fixture.message("undated");
    // An undated message from the first account tests the merged lists: it must come last, not
    // first.
    undated.sentAt = std::nullopt;
    undated.isStarred = true;
    auto mine = fixture.message("mine", 1);
    mine.threadId = "t1";
    auto reply = fixture.message("reply", 2);
    reply.threadId = "t1";
    reply.isStarred = true;
    auto theirs = fixture.message("theirs", 3, Fixture::other);
    for (const auto& message : {undated, mine, reply, theirs})
        fixture.put(message);
    fixture.restoreWith({Fixture::me, Fixture::other});
    runTask(fixture.store->setFolder(Fixture::me, "undated", "ARCHIVE"));
    runTask(fixture.store->setFolder(Fixture::other, "theirs", "ARCHIVE"));

    auto ids = [](const std::vector<StoredMessage>& messages) {
        std::vector<QString> result;
        for (const auto& message : messages)
            result.push_back(message.remoteId);
        return result;
    };
    // The results of both accounts are merged by date, so "theirs" from the second account comes
    // first.
    EXPECT_EQ(ids(runTask(fixture.controller->folderFor("ARCHIVE"))), (std::vector<QString>{"theirs", "undated"}));
    EXPECT_EQ(ids(runTask(fixture.controller->starredFor())), (std::vector<QString>{"reply", "undated"}));
    // The fixture gives each message a subject beginning with "Subject", so the lower-case query
    // finds the four of them in both accounts and in both folders.
    EXPECT_EQ(ids(runTask(test::textSearch(*fixture.controller, "subject"))),
              (std::vector<QString>{"theirs", "reply", "mine", "undated"}));
    // Conversations run oldest first, the opposite of the other listings here.
    EXPECT_EQ(ids(test::messagesOf(runTask(fixture.controller->threadFor(reply)))),
              (std::vector<QString>{"mine", "reply"}));
    // Without a thread id a message is a conversation of its own, not one of a group of messages
    // that lack the id.
    EXPECT_EQ(ids(test::messagesOf(runTask(fixture.controller->threadFor(theirs)))),
              std::vector<QString>{"theirs"});
}

// A conversation of the inbox: two messages in INBOX, the user's answer in
// SENT and one the user threw away, beside a message of another conversation.
struct ConversationFixture : Fixture {
    // The base fixture is complete before this body runs, so the store and controller can be used
    // here. Restoring comes last, so the published list reflects the folders set in the loop.
    ConversationFixture()
    {
        for (const auto& [id, minutes, folder] : std::vector<std::tuple<QString, int, QString>>{
                 {"first", 1, vocabulary::folder::inbox},
                 {"answer", 2, vocabulary::folder::sent},
                 {"thrown", 3, vocabulary::folder::trash},
                 {"last", 4, vocabulary::folder::inbox}}) {
            StoredMessage member = message(id, minutes);
            member.threadId = QStringLiteral("t");
            put(member);
            // A new message starts out in INBOX, so just the other folders have to be set.
            if (folder != vocabulary::folder::inbox)
                runTask(store->setFolder(me, id, folder));
        }
        put(message("elsewhere", 5));
        restoreWith({me});
    }

    // Reads the message from the store again, so an action gets its current flags and not those
    // from set-up.
    StoredMessage latest() { return locate("last")->message; }
    // Valid just for an id that locate can find for `me`, since the result is used without a
    // check.
    QString folderOf(const QString& id) { return locate(id)->folder; }
};

// The action receives one message and works out the rest of the conversation itself. The sent
// answer and the discarded message keep their folders, and the returned list names just what
// moved, so undoing cannot pull those two into the inbox.
TEST(MailControllerConversations, ArchivingAConversationMovesEachOfItsInboxMessagesAndUndoBringsThemBack)
{
    ConversationFixture fixture;

    const auto moved = runTask(fixture.controller->archiveConversations({fixture.latest()}));

    EXPECT_EQ(test::remoteIdsOf(moved), (std::vector<QString>{"first", "last"}));
    EXPECT_EQ(fixture.folderOf("first"), vocabulary::folder::archive);
    EXPECT_EQ(fixture.folderOf("last"), vocabulary::folder::archive);
    EXPECT_EQ(fixture.folderOf("answer"), vocabulary::folder::sent);
    EXPECT_EQ(fixture.folderOf("thrown"), vocabulary::folder::trash);
    EXPECT_EQ(fixture.listedIds(), std::vector<QString>{"elsewhere"});
    EXPECT_EQ(fixture.provider()->calls, (QStringList{"move first ARCHIVE", "move last ARCHIVE"}));

    // Cleared so that the count at the end covers the undo alone.
    fixture.provider()->calls.clear();
    // Takes the list returned by the action together with the folder those messages are in now.
    runTask(fixture.controller->restoreAll(moved, vocabulary::folder::archive));
    EXPECT_EQ(fixture.folderOf("first"), vocabulary::folder::inbox);
    EXPECT_EQ(fixture.folderOf("last"), vocabulary::folder::inbox);
    EXPECT_EQ(fixture.provider()->calls.size(), 2);
}

TEST(MailControllerConversations, DeletingStarringAndReadingActOnTheWholeConversation)
{
    ConversationFixture fixture;

    // Starring is limited to the conversation's inbox messages, so the sent answer stays
    // unstarred.
    runTask(fixture.controller->setConversationsStarred({fixture.latest()}, true));
    EXPECT_TRUE(fixture.locate("first")->message.isStarred);
    EXPECT_TRUE(fixture.locate("last")->message.isStarred);
    EXPECT_FALSE(fixture.locate("answer")->message.isStarred);

    // Reading reaches further than starring: the answer in SENT and the message in TRASH are
    // marked as well.
    runTask(fixture.controller->setConversationsRead({fixture.latest()}, true));
    for (const char* id : {"first", "answer", "thrown", "last"})
        EXPECT_TRUE(fixture.locate(id)->message.isRead) << id;
    EXPECT_FALSE(fixture.locate("elsewhere")->message.isRead);
    // What remains unread is "elsewhere", from another conversation.
    EXPECT_EQ(fixture.controller->state().unreadCount(), 1);

    const auto trashed = runTask(fixture.controller->deleteConversations({fixture.latest()}));
    // "thrown" is already in TRASH and was not moved by this action, so it is not in the list an
    // undo would restore.
    EXPECT_EQ(test::remoteIdsOf(trashed), (std::vector<QString>{"first", "last"}));
    EXPECT_EQ(fixture.folderOf("first"), vocabulary::folder::trash);
    EXPECT_EQ(fixture.folderOf("answer"), vocabulary::folder::sent);
}

TEST(MailControllerConversations, TheThreadNamesEachMessagesFolder)
{
    ConversationFixture fixture;
    std::vector<QString> folders;
    for (const FoundMessage& found : runTask(fixture.controller->threadFor(fixture.latest())))
        folders.push_back(found.message.remoteId + QLatin1Char(':') + found.folder);
    // A conversation takes in sent and discarded messages too. Each comes with its folder, as the
    // message itself does not hold one, and the order follows the dates at minutes 1 to 4.
    EXPECT_EQ(folders, (std::vector<QString>{"first:INBOX", "answer:SENT", "thrown:TRASH", "last:INBOX"}));
}

TEST(MailControllerQueries, FetchOriginalIsEmptyWhenTheServerFails)
{
    Fixture fixture;
    const auto message = fixture.put(fixture.message("7"));
    fixture.restoreWith({Fixture::me});
    fixture.provider()->failing.insert("fetchMessage");

    // The failure comes back as an empty result, not as an exception.
    EXPECT_FALSE(runTask(fixture.controller->fetchOriginal(message)));
}

TEST(MailControllerAttachments, ANameThatClimbsDirectoriesIsSavedInsideTheAccountFolder)
{
    Fixture fixture;
    const auto message = fixture.put(fixture.message("7"));
    fixture.restoreWith({Fixture::me});
    // The fake provider finds attachment content by message id and attachment id, here message 7
    // and attachment 2.
    fixture.provider()->attachments.insert("7/2", "secret plan");
    const QString root = fixture.dataFolder.filePath("attachments");

    const QString path = runTask(fixture.controller->saveAttachmentToDisk(message, {.id = "2", .filename = "../../x.txt"}));

    // The two ".." and the two slashes come out as four underscores, so the name no longer
    // contains a path.
    EXPECT_EQ(QFileInfo(path).fileName(), "____x.txt");
    // The file's folder sits directly below the attachments root, one level down.
    EXPECT_EQ(QFileInfo(QFileInfo(path).absolutePath()).absolutePath(), QFileInfo(root).absoluteFilePath());
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "secret plan");
}

TEST(MailControllerAttachments, SavingAgainKeepsTheFirstFileAndAFailedDownloadIsRaised)
{
    Fixture fixture;
    const auto message = fixture.put(fixture.message("7"));
    fixture.restoreWith({Fixture::me});
    fixture.provider()->attachments.insert("7/2", "new");
    const MailAttachment attachment{.id = "2", .filename = "report.pdf"};

    const QString first = runTask(fixture.controller->saveAttachmentToDisk(message, attachment));
    QFile edited(first);
    ASSERT_TRUE(edited.open(QIODevice::WriteOnly));
    // Stands for a user who edited the saved file; saving the attachment again must not overwrite
    // this.
    edited.write("the user's notes");
    edited.close();
    const QString second = runTask(fixture.controller->saveAttachmentToDisk(message, attachment));
    const QString third = runTask(fixture.controller->saveAttachmentToDisk(message, attachment));

    EXPECT_EQ(QFileInfo(first).fileName(), "report.pdf");
    // The number goes before the extension, so the file keeps its type, and it counts up from 2
    // past names already taken.
    EXPECT_EQ(QFileInfo(second).fileName(), "report (2).pdf");
    EXPECT_EQ(QFileInfo(third).fileName(), "report (3).pdf");
    ASSERT_TRUE(edited.open(QIODevice::ReadOnly));
    EXPECT_EQ(edited.readAll(), "the user's notes");
    QFile saved(second);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "new");

    // The fake has no content for attachment 9. The caller gets the exception instead of a path to
    // a file that was not downloaded.
    EXPECT_THROW(runTask(fixture.controller->saveAttachmentToDisk(message, {.id = "9", .filename = "gone.txt"})),
                 std::runtime_error);
}

TEST(MailControllerAttachments, SavedFilesAndTheirFoldersAreTheUsersAlone)
{
    Fixture fixture;
    const auto message = fixture.put(fixture.message("7"));
    fixture.restoreWith({Fixture::me});
    fixture.provider()->attachments.insert("7/2", "payslip");

    const QString path =
        runTask(fixture.controller->saveAttachmentToDisk(message, {.id = "2", .filename = "payslip.pdf"}));

    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // The mask leaves out the flags Qt reports for the current user, such as ReadUser, which would
    // break an exact comparison. With ExeOwner in the mask, the file must not be executable even
    // for its owner.
    EXPECT_EQ(QFileInfo(path).permissions() & (ownerOnly | others | QFileDevice::ExeOwner), ownerOnly);
    // Folders need the owner's execute permission to be entered, so here just the rights of group
    // and others are required to be absent.
    for (const QString& folder : {QFileInfo(path).absolutePath(), fixture.dataFolder.filePath("attachments")})
        EXPECT_EQ(QFileInfo(folder).permissions() & others, QFileDevice::Permissions()) << folder.toStdString();
}

TEST(MailControllerConnect, AFailedConnectionLeavesTheAccountsAndShowsWhy)
{
    Fixture fixture;
    fixture.restoreWith({Fixture::me});
    // Makes the fake accounts refuse the connection with this text, which the controller shows
    // after its own prefix.
    fixture.accounts->connectFailure = "Login failed: wrong password";

    runTask(fixture.controller->connectImap({.email = "new@x.test", .imapHost = "imap.x.test"}));

    const MailState& state = fixture.controller->state();
    EXPECT_EQ(state.accounts, std::vector<QString>{Fixture::me});
    // The busy indicator must be cleared on failure too, or the interface would appear to be
    // connecting forever.
    EXPECT_FALSE(state.syncing);
    EXPECT_EQ(state.error, "Could not connect: Login failed: wrong password");
    // The account is not registered in the store either, so a restart would not bring up one that
    // never connected.
    EXPECT_EQ(runTask(fixture.store->accountIds()), std::vector<QString>{Fixture::me});
}

// Starts without a restore, so connecting must set up what it needs itself. The repeated
// connection leaves one account in the list but synchronises again, which makes two synchronize
// calls.
TEST(MailControllerConnect, ANewAccountIsRegisteredScheduledAndSynchronisedAtOnce)
{
    Fixture fixture;

    runTask(fixture.controller->connectImap({.email = "new@x.test", .imapHost = "imap.x.test"}));
    runTask(fixture.controller->connectImap({.email = "new@x.test", .imapHost = "imap.x.test"}));

    const MailState& state = fixture.controller->state();
    EXPECT_EQ(state.accounts, std::vector<QString>{"new@x.test"});
    EXPECT_FALSE(state.syncing);
    EXPECT_FALSE(state.error);
    EXPECT_EQ(runTask(fixture.store->providerTypeOf("new@x.test")), "imap_smtp");
    EXPECT_EQ(fixture.provider("new@x.test")->callsOf("synchronize").size(), 2);
    EXPECT_TRUE(fixture.controller->schedulerRunning());
}

// Actions that take a message out of the list at once.
struct HidingCase {
    const char* name;
    // The time is used by snoozing alone; the other case ignores it so that both fit one
    // signature.
    std::function<QCoro::Task<>(MailController&, StoredMessage, QDateTime)> act;
};

void PrintTo(const HidingCase& hidingCase, std::ostream* out)
{
    *out << hidingCase.name;
}

class MailControllerHiding : public testing::TestWithParam<HidingCase> {};

// Remote ids are unique just within an account. Both accounts hold a "7", so hiding a message has
// to compare the account as well as the id.
TEST_P(MailControllerHiding, LeavesTheSameRemoteIdOfAnotherAccountListed)
{
    Fixture fixture;
    const auto mine = fixture.put(fixture.message("7", 1));
    fixture.put(fixture.message("7", 2, Fixture::other));
    fixture.restoreWith({Fixture::me, Fixture::other});

    runTask(GetParam().act(*fixture.controller, mine, fixture.clock->now().addSecs(3600)));

    const auto& listed = fixture.controller->state().messages;
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed.at(0).accountId, Fixture::other);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, MailControllerHiding,
    testing::Values(HidingCase{"ReportSpam", [](MailController& c, StoredMessage m, QDateTime) { return c.reportSpam(m); }},
                    HidingCase{"Snooze", [](MailController& c, StoredMessage m, QDateTime until) {
                                   return c.snooze(m, until);
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

// A recorded sent copy exists only here: the server has no message by its id.
struct LocalOnlyCase {
    const char* name;
    std::function<QCoro::Task<>(MailController&, StoredMessage)> act;
    QString expectedFolder;
    bool expectedStarred;
};

void PrintTo(const LocalOnlyCase& localCase, std::ostream* out)
{
    *out << localCase.name;
}

class MailControllerLocalOnly : public testing::TestWithParam<LocalOnlyCase> {};

// Apart from the id and the texts made from it, this message equals those of the other tests, so
// the "sent-" form of the id is what keeps it from the server. An operation queued for it could
// never succeed and would end up being announced as abandoned.
TEST_P(MailControllerLocalOnly, ChangesLocallyAndQueuesNothing)
{
    Fixture fixture;
    const auto copy = fixture.put(fixture.message("sent-d1"));
    fixture.restoreWith({Fixture::me});

    runTask(GetParam().act(*fixture.controller, copy));

    // The local part of the action still takes effect.
    EXPECT_EQ(fixture.locate("sent-d1")->folder, GetParam().expectedFolder);
    EXPECT_EQ(fixture.locate("sent-d1")->message.isStarred, GetParam().expectedStarred);
    EXPECT_TRUE(fixture.provider()->calls.isEmpty());
    EXPECT_TRUE(fixture.pending().empty());
}

// MarkAllRead ignores the message it is given. It is included because it collects its messages
// itself and has to leave out local copies as the single actions do.
INSTANTIATE_TEST_SUITE_P(
    Actions, MailControllerLocalOnly,
    testing::Values(
        LocalOnlyCase{"Star", [](MailController& c, StoredMessage m) { return c.toggleStar(m); }, "INBOX", true},
        LocalOnlyCase{"Read", [](MailController& c, StoredMessage m) { return c.setRead(m, true); }, "INBOX", false},
        LocalOnlyCase{"Archive", [](MailController& c, StoredMessage m) { return c.archive(m); }, "ARCHIVE", false},
        LocalOnlyCase{"MarkAllRead", [](MailController& c, StoredMessage) { return c.markAllRead(); }, "INBOX",
                      false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MailController, TheSameRemoteIdInTwoAccountsKeepsBothQueuedChanges)
{
    Fixture fixture;
    const auto mine = fixture.put(fixture.message("7", 1));
    auto theirs = fixture.put(fixture.message("7", 2, Fixture::other));
    // Changed after the put, so just this copy is starred. toggleStar goes by the message it is
    // handed, which makes the second account's request "false" and the two requests
    // distinguishable.
    theirs.isStarred = true;
    fixture.restoreWith({Fixture::me, Fixture::other});
    // With both providers unavailable, the two changes for id 7 wait in the queue together; a
    // queue that told operations apart by message id alone would lose one.
    fixture.accounts->unavailable.insert(Fixture::me);
    fixture.accounts->unavailable.insert(Fixture::other);

    runTask(fixture.controller->toggleStar(mine));
    runTask(fixture.controller->toggleStar(theirs));
    fixture.accounts->unavailable.clear();
    runTask(fixture.controller->sync());

    EXPECT_EQ(fixture.provider(Fixture::me)->callsOf("setStarred"), QStringList{"setStarred 7 true"});
    EXPECT_EQ(fixture.provider(Fixture::other)->callsOf("setStarred"), QStringList{"setStarred 7 false"});
}

// Archive, restore and archive again must reach the server as three operations in that order.
// Reading the server first could bring back its older view of the message and undo the local
// change.
TEST(MailControllerSync, ReplaysQueuedChangesBeforeReadingTheServer)
{
    Fixture fixture;
    const auto message = fixture.put(fixture.message("7"));
    fixture.restoreWith({Fixture::me});
    fixture.accounts->unavailable.insert(Fixture::me);
    runTask(fixture.controller->archive(message));
    // Uses the message as stored after the archive and names the folder it is being restored from.
    runTask(fixture.controller->restore(fixture.locate("7")->message, "ARCHIVE"));
    runTask(fixture.controller->archive(message));

    fixture.accounts->unavailable.clear();
    runTask(fixture.controller->sync());

    const QStringList calls = fixture.provider()->calls;
    // Guards the access to the fourth call below; an assertion ends the test here if there are
    // fewer.
    ASSERT_GE(calls.size(), 4);
    // The dash is what the fake records for this message, which has no message id to restore by.
    EXPECT_EQ(calls.mid(0, 3), (QStringList{"move 7 ARCHIVE", "restoreToInbox 7 ARCHIVE -", "move 7 ARCHIVE"}));
    EXPECT_TRUE(calls.at(3).startsWith("synchronize"));
    EXPECT_TRUE(fixture.pending().empty());
}

TEST(MailControllerSync, AFailureToWakeSnoozesEndsThePassAndShowsWhy)
{
    Fixture fixture;
    fixture.put(fixture.message("7"));
    fixture.restoreWith({Fixture::me});
    // Fails the operation in the wrapper the controller uses, while the fixture's direct access to
    // the store keeps working.
    fixture.controllerStore->failing.insert("dueSnoozes");

    runTask(fixture.controller->sync());

    EXPECT_FALSE(fixture.controller->state().syncing);
    ASSERT_TRUE(fixture.controller->state().error);
    EXPECT_TRUE(fixture.controller->state().error->startsWith("Snoozed messages could not be woken"));
    // The server was read once before the failure, so waking snoozes comes after the
    // synchronisation and its error does not stop mail from arriving.
    EXPECT_EQ(fixture.provider()->callsOf("synchronize").size(), 1);
}

// An operation the queue gave up on waits for the user, also after a restart.
class MailControllerAbandoned : public testing::Test {
protected:
    // Brings one operation to the point of being given up. The same unstarred copy is toggled on
    // each turn, so the same request repeats instead of alternating between starring and
    // unstarring.
    void SetUp() override
    {
        fixture.restoreWith({Fixture::me});
        fixture.put(message);
        fixture.provider()->failing.insert("setStarred");
        for (int attempt = 0; attempt < OperationQueueStore::maxAttempts; ++attempt)
            runTask(fixture.controller->toggleStar(message));
        ASSERT_EQ(spy.size(), 1);
        // The signal's fourth argument is the operation's id, which retrying and discarding ask
        // for.
        operationId = spy.at(0).at(3).toString();
    }

    // Declared first because the message and the spy below are initialised from it, and members
    // are constructed in order of declaration.
    Fixture fixture;
    StoredMessage message = fixture.message("7");
    QSignalSpy spy{fixture.controller.get(), &MailController::operationAbandoned};
    QString operationId;
};

TEST_F(MailControllerAbandoned, RetryReplaysItOnce)
{
    fixture.provider()->failing.clear();

    runTask(fixture.controller->retryOperation(Fixture::me, operationId));

    // The failed attempts were recorded too, so the successful one is the last call.
    EXPECT_EQ(fixture.provider()->calls.last(), "setStarred 7 true");
    EXPECT_TRUE(fixture.pending().empty());
    EXPECT_TRUE(runTask(fixture.store->abandonedOperations(Fixture::me)).empty());
}

TEST_F(MailControllerAbandoned, DiscardDropsItWithoutCallingTheServer)
{
    runTask(fixture.controller->discardOperation(Fixture::me, operationId));
    // A sync replays whatever is queued, so it would show if the discarded operation were still
    // there.
    runTask(fixture.controller->sync());

    // The count stays at the failures made during set-up.
    EXPECT_EQ(fixture.provider()->callsOf("setStarred").size(), OperationQueueStore::maxAttempts);
    EXPECT_TRUE(runTask(fixture.store->abandonedOperations(Fixture::me)).empty());
}

TEST_F(MailControllerAbandoned, IsAnnouncedAgainByTheNextControllerOverTheStore)
{
    Fixture restarted;
    restarted.store = fixture.store;
    // The wrapper made at construction still points to the old store, so it has to be replaced
    // too. The controller picks it up when it first reads the store, so the swap must come before
    // the restore.
    restarted.controllerStore = std::make_shared<test::FailingMessageStore>(fixture.store);
    QSignalSpy announced(restarted.controller.get(), &MailController::operationAbandoned);

    runTask(restarted.controller->ensureRestored());

    ASSERT_EQ(announced.size(), 1);
    // The operation keeps its id across the restart, so the user can still retry or discard it.
    EXPECT_EQ(announced.at(0), (QList<QVariant>{Fixture::me, "7", "star", operationId}));
}

// Older mail comes in further passes, each after a pause in which the user's
// actions run, until the provider has nothing older left.
TEST(MailControllerSync, PassesContinueWhileOlderMailIsLeftAndPublishTheProgress)
{
    Fixture fixture;
    fixture.restoreWith({Fixture::me});
    // The fake provider returns these results one after another, one for each synchronize call.
    auto& passes = fixture.provider()->syncResults;
    passes.push_back({.hasMore = true, .progress = SyncProgress{.stored = 50, .total = 1200}});
    passes.push_back({.hasMore = true, .progress = SyncProgress{.stored = 550, .total = 1200}});
    passes.push_back({.hasMore = false, .progress = SyncProgress{.stored = 1200, .total = 1200}});

    runTask(fixture.controller->sync());
    EXPECT_EQ(fixture.controller->state().olderMail, (SyncProgress{.stored = 50, .total = 1200}));
    // Advancing the clock makes the pause expire; draining the events afterwards lets the next
    // pass run to its end before the state is read.
    fixture.clock->advance(MailController::olderMailPause);
    test::drainEvents();
    EXPECT_EQ(fixture.controller->state().olderMail, (SyncProgress{.stored = 550, .total = 1200}));
    fixture.clock->advance(MailController::olderMailPause);
    test::drainEvents();
    // The last result still carries 1200 of 1200, but with nothing older left the progress is
    // removed instead of being shown as complete.
    EXPECT_EQ(fixture.controller->state().olderMail, std::nullopt);
    fixture.clock->advance(MailController::olderMailPause * 10);
    test::drainEvents();
    // Ten further pauses bring no fourth pass, so the chain ends with the first result that has no
    // more to fetch.
    EXPECT_EQ(fixture.provider()->callsOf("synchronize").size(), 3);
}

}  // namespace
}  // namespace fenro
