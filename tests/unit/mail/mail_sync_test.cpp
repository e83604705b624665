/*
 * Runs sync passes through the controller and checks what they leave in the published state, the
 * store, the notifications and the provider's call log. A test typically restores its accounts,
 * queues a SyncResult and the matching messages on the fixture's provider, then runs sync(). The
 * pass asks for changes since the saved cursor, fetches the listed ids, stores them with a
 * screening state and saves the new cursor. Later tests cover failures, resets, removals, the
 * timer and overlapping passes. Fixtures are built afresh for each case, so no state carries over
 * between them.
 */
#include "unit/mail/mail_controller_fixture.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

using namespace std::chrono_literals;
using test::runTask;
using Fixture = test::MailControllerFixture;

// Builds the texts from the id, so an expected value can be worked out from the id alone. The date
// is the same for all messages; a test that needs a newest one has to move it.
MailMessage arriving(const QString& remoteId, const QString& from)
{
    return MailMessage{.remoteId = remoteId,
                       .fromAddress = from,
                       .fromName = "Sender " + remoteId,
                       .subject = "Hello " + remoteId,
                       .plainText = "Body of " + remoteId,
                       .date = QDateTime(QDate(2026, 3, 14), QTime(8, 0)),
                       .rfcMessageId = "<" + remoteId + "@z.test>"};
}

// Keeps uidValidity at 1, so two of these cursors differ only in highestUid.
SyncCursorData cursorAt(int highestUid)
{
    SyncCursorData cursor;
    cursor.values["uidValidity"] = 1;
    cursor.values["highestUid"] = highestUid;
    return cursor;
}

// Scripts `accountId`'s server to deliver the messages from `friend@z.test`
// (accepted by a rule) and from `stranger@q.test` (screened).
void deliver(Fixture& fixture, const QString& accountId, int accepted, int screened)
{
    runTask(fixture.store->saveSenderRule(accountId, {RuleType::address, "friend@z.test", SenderAction::accept, 0}));
    SyncResult result{.cursor = cursorAt(accepted + screened)};
    auto provider = fixture.provider(accountId);
    // Accepted messages take the lowest ids. With 2 accepted and 1 screened, "1" and "2" come from
    // the friend, "3" from the stranger, and the cursor stands at 3.
    for (int i = 0; i < accepted + screened; ++i) {
        const QString id = QString::number(i + 1);
        result.changedIds.push_back(id);
        provider->messages.insert(id, arriving(id, i < accepted ? " Friend@Z.test " : "stranger@q.test"));
    }
    provider->syncResults.push_back(result);
}

TEST(MailSync, WithoutAccountsAPassChangesNothing)
{
    Fixture fixture;
    std::vector<MailState> published;
    // Connected before the pass so that no change is missed. An empty list then shows that not
    // even the syncing flag was published.
    QObject::connect(fixture.controller.get(), &MailController::stateChanged,
                     [&](const MailState& state) { published.push_back(state); });

    runTask(fixture.controller->sync());

    EXPECT_TRUE(published.empty());
    EXPECT_TRUE(fixture.notifications.isEmpty());
}

// One row of the table below. The expected notifications are a whole list, so an empty one demands
// that nothing was shown.
struct ArrivalCase {
    int accepted;
    int screened;
    int expectedArrivals;
    QStringList expectedNotifications;
};

TEST(MailSync, CountsOnlyNewAcceptedMailAndNotifiesWithTheRightText)
{
    // The rows cover no mail, screened mail only, and the step from singular to plural. In {2, 1,
    // ...} three messages arrive but the count and text say 2, because the screened one is left
    // out.
    const std::vector<ArrivalCase> cases{
        {0, 0, 0, {}},
        {0, 1, 0, {}},
        {1, 0, 1, {"One new message."}},
        {2, 1, 2, {"2 new messages."}},
        {3, 0, 3, {"3 new messages."}},
    };
    for (const auto& arrival : cases) {
        // A new fixture for each row, or notifications and stored mail from earlier rows would be
        // counted again.
        Fixture fixture;
        fixture.restoreWith({Fixture::me});
        deliver(fixture, Fixture::me, arrival.accepted, arrival.screened);

        runTask(fixture.controller->sync());

        const MailState& state = fixture.controller->state();
        EXPECT_EQ(state.newArrivals, arrival.expectedArrivals) << arrival.accepted << "+" << arrival.screened;
        EXPECT_EQ(fixture.notifications, arrival.expectedNotifications) << arrival.accepted << "+" << arrival.screened;
        EXPECT_EQ(state.inbox().size(), static_cast<size_t>(arrival.accepted));
        EXPECT_EQ(state.screening().size(), static_cast<size_t>(arrival.screened));
        EXPECT_FALSE(state.syncing);
    }
}

TEST(MailSync, TheNotificationOpensTheNewestAcceptedArrivalAndOffersArchiveForASingleOne)
{
    const struct {
        int accepted;
        int screened;
        QString newest;
        bool single;
    } cases[]{
        {1, 1, "1", true},  // the screened "2" is never the one opened
        {3, 0, "2", false},
    };
    for (const auto& c : cases) {
        Fixture fixture;
        fixture.restoreWith({Fixture::me});
        deliver(fixture, Fixture::me, c.accepted, c.screened);
        // The newest message is not the last one the server lists.
        MailMessage& newest = fixture.provider()->messages[c.newest];
        // Until here all dates are equal. In the second case the extra hour makes "2" the newest
        // although "3" is listed after it, so choosing the last listed id would fail.
        newest.date = newest.date->addSecs(3600);

        runTask(fixture.controller->sync());

        // ASSERT leaves the test at once, which keeps the indexing below from reading an empty
        // list.
        ASSERT_EQ(fixture.notices.size(), 1u) << c.accepted;
        ASSERT_TRUE(fixture.notices[0].newest.has_value());
        EXPECT_EQ(fixture.notices[0].newest->accountId, Fixture::me);
        EXPECT_EQ(fixture.notices[0].newest->remoteId, c.newest);
        // Only accepted arrivals count: one accepted plus one screened message is still a single
        // one.
        EXPECT_EQ(fixture.notices[0].single, c.single);
    }
}

TEST(MailSync, StoresEachFetchedMessageAsItsHeaderAndSavesTheCursor)
{
    Fixture fixture;
    fixture.restoreWith({Fixture::me});
    deliver(fixture, Fixture::me, 1, 0);

    runTask(fixture.controller->sync());

    EXPECT_EQ(fixture.locate("1")->message,
              (StoredMessage{.accountId = Fixture::me,
                             .remoteId = "1",
                             .threadId = std::nullopt,
                             .fromAddress = "friend@z.test",
                             .fromDisplay = "Sender 1",
                             .subject = "Hello 1",
                             .preview = "Body of 1",
                             .sentAt = QDateTime(QDate(2026, 3, 14), QTime(8, 0)),
                             .isRead = false,
                             .isStarred = false,
                             .rfcMessageId = "<1@z.test>",
                             .screeningState = "accepted"}));
    EXPECT_EQ(runTask(fixture.store->cursorFor(Fixture::me, "INBOX")), cursorAt(1));
    // No cursor was stored yet, so the first pass must ask with an empty one.
    EXPECT_EQ(fixture.provider()->callsOf("synchronize"), QStringList{"synchronize {}"});
}

TEST(MailSync, SecondAccountStillSyncsWhenTheFirstFailsAndTheErrorNamesTheFirst)
{
    Fixture fixture;
    fixture.restoreWith({Fixture::me, Fixture::other});
    // The failing account is restored first, so the pass has to get past it to reach the other
    // one.
    fixture.provider(Fixture::me)->failing.insert("synchronize");
    deliver(fixture, Fixture::other, 1, 0);

    runTask(fixture.controller->sync());

    const MailState& state = fixture.controller->state();
    EXPECT_EQ(state.error, "Sync failed for me@x.test: the server is unreachable");
    EXPECT_EQ(state.inbox().size(), 1u);
    EXPECT_EQ(fixture.notifications, QStringList{"One new message."});
}

TEST(MailSync, OnlyTheFirstFailureOfAPassIsShownAndACleanPassClearsIt)
{
    Fixture fixture;
    fixture.restoreWith({Fixture::me, Fixture::other});
    // Both accounts fail in this pass, yet the error expected below names only the first; the
    // second must not overwrite it.
    fixture.accounts->unavailable = {Fixture::me, Fixture::other};

    runTask(fixture.controller->sync());
    EXPECT_EQ(fixture.controller->state().error, "Sync failed for me@x.test: No stored credentials for me@x.test");

    fixture.accounts->unavailable.clear();
    runTask(fixture.controller->sync());
    EXPECT_FALSE(fixture.controller->state().error);
}

TEST(MailSync, ARefusedSignInMarksTheAccountUntilAPassGoesThrough)
{
    Fixture fixture;
    fixture.restoreWith({Fixture::me, Fixture::other});
    // The mark is read from the store per account, so a refusal for one must leave the other
    // unmarked.
    fixture.provider(Fixture::me)->signInRefused = true;

    runTask(fixture.controller->sync());
    EXPECT_TRUE(runTask(fixture.store->signInNeeded(Fixture::me)));
    EXPECT_FALSE(runTask(fixture.store->signInNeeded(Fixture::other)));

    // Another failure says nothing about the sign-in.
    fixture.provider(Fixture::me)->signInRefused = false;
    // The sign-in is no longer refused, but the pass still fails. The mark must stay, since only a
    // pass that succeeds clears it.
    fixture.provider(Fixture::me)->failing.insert("synchronize");
    runTask(fixture.controller->sync());
    EXPECT_TRUE(runTask(fixture.store->signInNeeded(Fixture::me)));

    fixture.provider(Fixture::me)->failing.clear();
    runTask(fixture.controller->sync());
    EXPECT_FALSE(runTask(fixture.store->signInNeeded(Fixture::me)));
}

// Scripts a listing of the UIDs first..last, each fetchable and from an
// accepted sender, on `fixture`'s server.
SyncResult listing(Fixture& fixture, int first, int last)
{
    runTask(fixture.store->saveSenderRule(Fixture::me, {RuleType::address, "friend@z.test", SenderAction::accept, 0}));
    // The last UID is also the cursor's highestUid: 5 to 404 gives 400 ids and a cursor at 404.
    // The result is returned, not queued, so the caller can still change the server's messages and
    // must queue it itself.
    SyncResult result{.cursor = cursorAt(last)};
    for (int uid = first; uid <= last; ++uid) {
        const QString id = QString::number(uid);
        result.changedIds.push_back(id);
        fixture.provider()->messages.insert(id, arriving(id, "friend@z.test"));
    }
    return result;
}

TEST(MailSync, AFailedFetchKeepsTheOldCursorSoTheNextPassRepeatsTheStep)
{
    Fixture fixture;
    fixture.restoreWith({Fixture::me});
    // The starting cursor sits just below the first listed UID, 5, so the check at the end can
    // tell "kept at 4" from "moved to 404".
    runTask(fixture.store->saveCursor(Fixture::me, "INBOX", cursorAt(4)));
    // The connection drops while the second chunk of messages is fetched.
    fixture.provider()->syncResults.push_back(listing(fixture, 5, 404));
    fixture.provider()->unreachable.insert("404");

    runTask(fixture.controller->sync());

    EXPECT_TRUE(fixture.controller->state().error);
    // The first chunk stays stored although the pass failed. With the cursor still at 4, the next
    // pass starts from there again and meets these messages a second time.
    EXPECT_TRUE(fixture.locate("5"));
    EXPECT_FALSE(fixture.locate("404"));
    EXPECT_EQ(runTask(fixture.store->cursorFor(Fixture::me, "INBOX")), cursorAt(4));
}

TEST(MailSync, AMessageDeletedOnTheServerBeforeItsFetchIsSkippedAndTheCursorMovesOn)
{
    Fixture fixture;
    fixture.restoreWith({Fixture::me});
    SyncResult result = listing(fixture, 1, 3);
    // The id stays in the listing while the message is gone, as when it is deleted between listing
    // and fetch. Unlike an unreachable server, this must not fail the pass.
    fixture.provider()->messages.remove("2");
    fixture.provider()->syncResults.push_back(result);

    runTask(fixture.controller->sync());

    EXPECT_FALSE(fixture.controller->state().error);
    EXPECT_TRUE(fixture.locate("1"));
    EXPECT_FALSE(fixture.locate("2"));
    EXPECT_TRUE(fixture.locate("3"));
    // The cursor passes the deleted message; if it stayed behind, later passes would keep coming
    // back to it.
    EXPECT_EQ(runTask(fixture.store->cursorFor(Fixture::me, "INBOX")), cursorAt(3));
    // Three ids were listed but two messages stored, and the notification counts the stored ones.
    EXPECT_EQ(fixture.notifications, QStringList{"2 new messages."});
}

TEST(MailSync, MessagesAreFetchedInOrderAndStoredWithBodiesAndAttachments)
{
    Fixture fixture;
    fixture.restoreWith({Fixture::me});
    // 450 messages need more than one chunk, so the order below must hold across the boundary
    // between chunks too.
    fixture.provider()->syncResults.push_back(listing(fixture, 1, 450));
    const MailAttachment attachment{.id = "2", .filename = "plan.pdf", .mimeType = "application/pdf", .size = 9};
    // The queued result holds only ids, so the message can still be changed here before the pass
    // fetches it.
    fixture.provider()->messages["7"].html = "<p>Body of 7</p>";
    fixture.provider()->messages["7"].attachments = {attachment};

    runTask(fixture.controller->sync());

    QStringList expected;
    for (int uid = 1; uid <= 450; ++uid)
        expected << "fetchMessage " + QString::number(uid);
    EXPECT_EQ(fixture.provider()->callsOf("fetchMessage"), expected);
    EXPECT_EQ(runTask(fixture.store->messagesFor(Fixture::me, 1000)).size(), 450u);
    EXPECT_EQ(runTask(fixture.store->bodyFor(Fixture::me, "7")), (StoredBody{"Body of 7", "<p>Body of 7</p>"}));
    EXPECT_EQ(runTask(fixture.store->attachmentsFor(Fixture::me, "7")), std::vector<MailAttachment>{attachment});
}

TEST(MailSync, AResetWipesTheAccountAndStoresTheFreshCursorWithoutFetching)
{
    Fixture fixture;
    fixture.put(fixture.message("old"));
    fixture.put(fixture.message("kept", 0, Fixture::other));
    fixture.restoreWith({Fixture::me, Fixture::other});
    runTask(fixture.store->saveCursor(Fixture::me, "INBOX", cursorAt(9)));
    SyncCursorData fresh;
    // In IMAP a new UIDVALIDITY means that old UIDs no longer identify the same messages, so the
    // stored rows can't be matched and have to go.
    fresh.values["uidValidity"] = 2;
    fresh.values["highestUid"] = 0;
    fixture.provider()->syncResults.push_back({.cursor = fresh, .reset = true});

    runTask(fixture.controller->sync());

    EXPECT_FALSE(fixture.locate("old"));
    // The wipe must stop at the account that was reset.
    EXPECT_TRUE(fixture.locate("kept", Fixture::other));
    EXPECT_EQ(runTask(fixture.store->cursorFor(Fixture::me, "INBOX")), fresh);
    EXPECT_TRUE(fixture.provider()->callsOf("fetchMessage").isEmpty());
}

TEST(MailSync, RemovedMessagesLeaveTheStore)
{
    Fixture fixture;
    fixture.put(fixture.message("gone"));
    fixture.restoreWith({Fixture::me});
    fixture.provider()->syncResults.push_back({.cursor = cursorAt(1), .removedIds = {"gone"}});

    runTask(fixture.controller->sync());

    // Looks at the controller's own list, so the removal has to reach the loaded state as well as
    // the store.
    EXPECT_TRUE(fixture.controller->state().messages.empty());
}

TEST(MailSync, APassThatCannotFinishIsNoLongerShownAsSyncing)
{
    Fixture fixture;
    fixture.restoreWith({Fixture::me});
    // This failure lies outside the work on a single account, so it reaches the caller as an
    // exception instead of ending up in state.error. The syncing flag has to be lowered on that
    // way out too.
    fixture.controllerStore->failing.insert("draftsFor");  // the outbox flush after the accounts fails

    EXPECT_THROW(runTask(fixture.controller->sync()), std::runtime_error);
    EXPECT_FALSE(fixture.controller->state().syncing);
}

TEST(MailSync, TheSchedulerRunsAPassEveryFiveMinutesAfterRestore)
{
    Fixture fixture;
    fixture.restoreWith({Fixture::me});
    deliver(fixture, Fixture::me, 1, 0);

    // One second short of the five minutes; the next step of 1s completes them.
    fixture.clock->advance(299s);
    // Lets any pass the timer started run, so the empty call log really shows that none was due.
    test::drainEvents();
    EXPECT_TRUE(fixture.provider()->calls.isEmpty());
    fixture.clock->advance(1s);
    test::drainEvents();
    EXPECT_EQ(fixture.notifications, QStringList{"One new message."});
}

TEST(MailSync, ADiscardedControllerIsNeverCalledBackByItsScheduler)
{
    Fixture fixture;
    fixture.restoreWith({Fixture::me});
    fixture.controller->dispose();
    EXPECT_FALSE(fixture.controller->schedulerRunning());

    // Covers two full periods, so a timer that was still running would have fired.
    fixture.clock->advance(600s);
    test::drainEvents();
    EXPECT_TRUE(fixture.provider()->calls.isEmpty());
}

TEST(MailSync, PassesAskedWhileOneRunsWaitForItThenShareOneMorePass)
{
    Fixture fixture;
    fixture.restoreWith({Fixture::me});
    // Holds the first server read open, so the pass is certain to be still running when the other
    // two are asked for.
    fixture.provider()->holdNext("synchronize");
    auto running = fixture.controller->sync();
    test::drainEvents();
    // Without this, the overlap checked below might never have taken place.
    ASSERT_EQ(fixture.provider()->waitingCalls(), 1);

    // The push and the timer ask while the server is being read.
    auto pushed = fixture.controller->sync();
    auto timed = fixture.controller->sync();
    test::drainEvents();
    EXPECT_EQ(fixture.provider()->callsOf("synchronize").size(), 1) << "two passes ran at once";

    // Must come before the tasks are awaited: the first waits on the held call and the other two
    // wait on the first.
    fixture.provider()->releaseHeld();
    runTask(std::move(running));
    runTask(std::move(pushed));
    runTask(std::move(timed));
    // Three requests make two passes. The two that waited share one begun after they asked, so it
    // can see changes the first read had already missed.
    EXPECT_EQ(fixture.provider()->callsOf("synchronize").size(), 2);
    EXPECT_FALSE(fixture.controller->state().syncing);
}

TEST(MailSync, OnlyTheRunningApplicationWaitsOnTheInboxForNewMail)
{
    for (const bool pushNewMail : {false, true}) {
        Fixture fixture(Fixture::Options{.pushNewMail = pushNewMail});
        fixture.restoreWith({Fixture::me});
        test::drainEvents();
        // One wait for the one account when pushing is on, none when it is off. Tests that expect
        // an empty call log after restore rely on the default fixture making no such call.
        EXPECT_EQ(fixture.provider()->callsOf("waitForInboxChange").size(), pushNewMail ? 1 : 0) << pushNewMail;
    }
}

}  // namespace
}  // namespace fenro
