/*
 * Runs the mail controller's outbox, draft and snooze behaviour against a fixture with a clock
 * moved by hand, a provider that records what it was asked to send, and a store the tests read
 * back. Each test builds its own fixture, restores the accounts, then lets time pass or starts a
 * flush and compares the provider's record with the stored entries. Two orders matter throughout:
 * a failure or hold is set up before the call it should hit, and events are drained after the
 * clock moves so that timer work finishes before the checks. Coroutines run to their end through
 * runTask, except where a test keeps the task to look at a send that is still in progress.
 */
#include "unit/mail/mail_controller_fixture.h"

#include <QFile>
#include <gtest/gtest.h>

namespace fenro {
namespace {

using namespace std::chrono_literals;
using test::runTask;
using Fixture = test::MailControllerFixture;

// The fixed updatedAt makes two calls with the same arguments compare equal, so a stored draft can
// be checked against a freshly built one. The id is part of the subject, which lets the recorded
// send calls be told apart: draft("d1") goes out as "Plans d1".
LocalDraft draft(const QString& id, const QString& body = "Hello there")
{
    return LocalDraft{.id = id,
                      .accountId = Fixture::me,
                      .to = {"ann@z.test", "bob@z.test"},
                      .subject = "Plans " + id,
                      .body = body,
                      .includeSignature = false,
                      .updatedAt = QDateTime(QDate(2026, 3, 14), QTime(8, 0))};
}

// Reads the store afresh on each call, so a result taken earlier does not follow later changes. An
// empty result means the entry has left the store for Fixture::me; drafts of other accounts are
// not looked at.
std::optional<LocalDraft> storedDraft(Fixture& fixture, const QString& id)
{
    for (const auto& stored : runTask(fixture.store->draftsFor(Fixture::me))) {
        if (stored.id == id)
            return stored;
    }
    return std::nullopt;
}

// An undo has to stop the pending send and also clear its send time, or a later flush could still
// pick the entry up.
TEST(MailOutbox, UndoWithinTheWindowSendsNothingAndLeavesAPlainDraft)
{
    Fixture fixture;
    fixture.restoreWith({Fixture::me});
    runTask(fixture.controller->sendLater(draft("d1")));
    fixture.clock->advance(5s);

    EXPECT_TRUE(runTask(fixture.controller->cancelSend(Fixture::me, "d1")));
    // Takes the clock to 15 s after sendLater, well past the moment the send would have happened,
    // so an undone entry that was still scheduled would show up in sent.
    fixture.clock->advance(10s);
    test::drainEvents();

    EXPECT_TRUE(fixture.provider()->sent.empty());
    const auto kept = storedDraft(fixture, "d1");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->status, "draft");
    EXPECT_FALSE(kept->sendAfter);
    // The undo counts as a change to the draft. It happened at 5 s and the clock now stands at 15
    // s, so the expected time is ten seconds back.
    EXPECT_EQ(kept->updatedAt, fixture.clock->now().addSecs(-10));
}

// Once the provider has been asked to send, an undo can no longer keep its promise, so cancelSend
// has to answer false and leave the running send alone.
TEST(MailOutbox, UndoOnceTheFlushIsSendingIsRefusedAndTheMessageGoesOnce)
{
    Fixture fixture;
    fixture.restoreWith({Fixture::me});
    runTask(fixture.controller->sendLater(draft("d1")));
    // The hold must be in place before the clock moves, because it is the timer's flush that makes
    // the send call. It keeps that call open so the undo arrives in the middle of it.
    fixture.provider()->holdNext("send");
    fixture.clock->advance(11s);
    test::drainEvents();
    ASSERT_EQ(fixture.provider()->waitingCalls(), 1);

    EXPECT_FALSE(runTask(fixture.controller->cancelSend(Fixture::me, "d1")));
    fixture.provider()->releaseHeld();
    test::drainEvents();

    EXPECT_EQ(fixture.provider()->sent.size(), 1u);
    EXPECT_FALSE(storedDraft(fixture, "d1"));
    EXPECT_TRUE(fixture.locate("sent-d1"));
}

// cancelSend reports false both for a draft that exists but was never queued and for an id the
// store does not know. Neither call may alter the plain draft, not even its updatedAt.
TEST(MailOutbox, CancellingAnIdThatIsNotInTheOutboxChangesNothing)
{
    Fixture fixture;
    fixture.restoreWith({Fixture::me});
    runTask(fixture.controller->saveEditorDraft(draft("plain")));

    EXPECT_FALSE(runTask(fixture.controller->cancelSend(Fixture::me, "plain")));
    EXPECT_FALSE(runTask(fixture.controller->cancelSend(Fixture::me, "unknown")));

    EXPECT_EQ(runTask(fixture.store->draftsFor(Fixture::me)), std::vector<LocalDraft>{draft("plain")});
}

// Two moments are involved: the entry is due 10 s after sendLater, and the timer's flush runs at
// 10.25 s. A flush started for another reason before the due time must pass the entry over.
TEST(MailOutbox, AFlushBeforeTheSendTimeSkipsTheEntryAndTheTimerSendsIt)
{
    Fixture fixture;
    fixture.restoreWith({Fixture::me});
    runTask(fixture.controller->sendLater(draft("d1")));
    EXPECT_EQ(storedDraft(fixture, "d1")->sendAfter, fixture.clock->now().addSecs(10));

    fixture.clock->advance(9s);
    runTask(fixture.controller->flushOutbox());
    EXPECT_TRUE(fixture.provider()->sent.empty());

    // 9 s plus 1249 ms is 10249 ms, one millisecond short of the timer. The next step of 1 ms
    // reaches 10250 ms and the message goes out with no explicit flush.
    fixture.clock->advance(1249ms);
    test::drainEvents();
    EXPECT_TRUE(fixture.provider()->sent.empty());
    fixture.clock->advance(1ms);
    test::drainEvents();
    ASSERT_EQ(fixture.provider()->sent.size(), 1u);
    EXPECT_EQ(fixture.provider()->sent[0].subject, "Plans d1");
    EXPECT_FALSE(storedDraft(fixture, "d1"));
}

// The sent copy is written by the controller itself, under the id "sent-" plus the draft id, so it
// can be found without a synchronisation pass.
TEST(MailOutbox, ASentMessageIsRecordedInSentWithAShortPreview)
{
    Fixture fixture;
    fixture.restoreWith({Fixture::me});
    const QString body = "Line one\n" + QString(300, QLatin1Char('x'));

    EXPECT_TRUE(runTask(fixture.controller->sendEditor(draft("d1", body))));

    const auto sent = fixture.locate("sent-d1");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->folder, "SENT");
    // The line break becomes a space and the text is cut at 140 characters: "Line one " takes 9 of
    // them, which leaves 131 of the 300 x's. The stored body keeps the full text and its line
    // break.
    EXPECT_EQ(sent->message.preview, ("Line one " + QString(300, QLatin1Char('x'))).left(140));
    EXPECT_EQ(sent->message.fromAddress, Fixture::me);
    EXPECT_EQ(sent->message.fromDisplay, "To: ann@z.test, bob@z.test");
    EXPECT_EQ(sent->message.sentAt, fixture.clock->now());
    EXPECT_TRUE(sent->message.isRead);
    EXPECT_EQ(sent->message.screeningState, "accepted");
    EXPECT_EQ(runTask(fixture.store->bodyFor(Fixture::me, "sent-d1")), (StoredBody{body, std::nullopt}));
    EXPECT_FALSE(storedDraft(fixture, "d1"));
    // The copy belongs to the SENT folder, so it must not turn up in the list the controller is
    // showing.
    EXPECT_TRUE(fixture.controller->state().messages.empty());
}

// A failed send returns false rather than throwing, and the draft is kept as an outbox entry. The
// clock does not move here, so the first retry needs no pause.
TEST(MailOutbox, AFailedQuickReplyWaitsInTheOutboxAndTheNextPassSendsIt)
{
    Fixture fixture;
    fixture.restoreWith({Fixture::me});
    fixture.provider()->failing.insert("send");

    EXPECT_FALSE(runTask(fixture.controller->sendEditor(draft("d1"))));
    EXPECT_EQ(storedDraft(fixture, "d1")->status, "outbox");

    fixture.provider()->failing.clear();
    runTask(fixture.controller->sync());
    EXPECT_EQ(fixture.provider()->callsOf("send").size(), 2);
    EXPECT_EQ(fixture.provider()->sent.size(), 1u);
    EXPECT_FALSE(storedDraft(fixture, "d1"));
    // The pass that sends the entry also records its sent copy, which must neither count as new
    // mail nor raise a notification.
    EXPECT_EQ(fixture.controller->state().newArrivals, 0);
    EXPECT_TRUE(fixture.notifications.isEmpty());
}

// Once the server took the message, a local failure must not lead to a second send.
TEST(MailOutbox, AFailureAfterSendingNowIsRaisedAndNeverSendsAgain)
{
    Fixture fixture;
    fixture.restoreWith({Fixture::me});
    // Makes the controller fail when it records the sent copy, a step that comes after the
    // provider has accepted the message.
    fixture.controllerStore->failing.insert("upsertMessage");

    // The error reaches the caller instead of being reported as a failed send, because false would
    // mean the message is still waiting in the outbox. The flush that follows finds no entry to
    // send.
    EXPECT_THROW(runTask(fixture.controller->sendEditor(draft("d1"))), std::runtime_error);
    runTask(fixture.controller->flushOutbox());

    EXPECT_EQ(fixture.provider()->sent.size(), 1u);
    EXPECT_FALSE(storedDraft(fixture, "d1"));
}

// Same local failure as in the previous test, but met by the timer's flush, where no caller is
// waiting for a result. The second flush would expose an entry left behind by the first.
TEST(MailOutbox, AFailureAfterAFlushSentAnEntryNeverSendsItAgain)
{
    Fixture fixture;
    fixture.restoreWith({Fixture::me});
    runTask(fixture.controller->sendLater(draft("d1")));
    fixture.controllerStore->failing.insert("upsertMessage");

    fixture.clock->advance(10250ms);
    test::drainEvents();
    runTask(fixture.controller->flushOutbox());

    EXPECT_EQ(fixture.provider()->sent.size(), 1u);
    EXPECT_FALSE(storedDraft(fixture, "d1"));
}

// The entry carries its Message-ID in the store before the server is asked
// to send it, and the message goes out with exactly that Message-ID.
TEST(MailOutbox, TheEntryIsMarkedWithItsMessageIdBeforeTheServerSeesIt)
{
    for (const bool later : {false, true}) {
        SCOPED_TRACE(later ? "flushed after the undo window" : "sent at once");
        Fixture fixture;
        fixture.restoreWith({Fixture::me});
        fixture.provider()->holdNext("send");
        // The immediate send cannot finish while the provider holds it, so its task is kept here
        // and awaited after the release. It stays empty on the delayed path, where the timer's
        // flush owns the send.
        std::optional<QCoro::Task<bool>> sendingNow;
        if (later) {
            runTask(fixture.controller->sendLater(draft("d1")));
            fixture.clock->advance(10250ms);
        } else {
            sendingNow.emplace(fixture.controller->sendEditor(draft("d1")));
        }
        test::drainEvents();
        ASSERT_EQ(fixture.provider()->waitingCalls(), 1);

        // Taken while the send is held. This copy outlives the stored entry, so its Message-ID can
        // still be compared with the one that went out.
        const auto entry = storedDraft(fixture, "d1");
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->status, "outbox");
        ASSERT_TRUE(entry->sendingMessageId);
        EXPECT_TRUE(entry->sendingMessageId->startsWith('<') && entry->sendingMessageId->endsWith("@x.test>"));
        // The mark also closes the undo window, on both paths: an entry whose send has begun can't
        // be cancelled.
        EXPECT_FALSE(runTask(fixture.controller->cancelSend(Fixture::me, "d1")));

        fixture.provider()->releaseHeld();
        test::drainEvents();
        if (sendingNow) {
            EXPECT_TRUE(runTask(std::move(*sendingNow)));
        }
        ASSERT_EQ(fixture.provider()->sent.size(), 1u);
        EXPECT_EQ(fixture.provider()->sent[0].rfcMessageId, entry->sendingMessageId);
        EXPECT_FALSE(storedDraft(fixture, "d1"));
        EXPECT_TRUE(fixture.locate("sent-d1"));
    }
}

// A send that failed may still have reached the server (the answer can be
// lost after the server took the message). The next flush asks the sent mail
// first: a message found there is not sent again; one not found goes with
// the same Message-ID; when the server cannot be asked, the entry waits.
TEST(MailOutbox, AnEntryWhoseSendFailedIsSentAgainOnlyWhenTheSentMailLacksIt)
{
    // sends counts the calls over the whole case, the failed first one included: 1 means the flush
    // did not send again, 2 means it did.
    struct Case {
        const char* name;
        bool reachedTheServer;
        bool checkFails;
        int sends;
        bool leftTheOutbox;
    };
    // In the first case the check finds the message, so the entry leaves without a second send. In
    // the third the message did arrive, but the flush cannot learn that, and it waits rather than
    // risk a duplicate.
    const Case cases[] = {
        {"the server took it, its answer was lost", true, false, 1, true},
        {"the server never got it", false, false, 2, true},
        {"the sent mail cannot be asked", true, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fixture;
        fixture.restoreWith({Fixture::me});
        if (c.reachedTheServer)
            fixture.provider()->sendAnswerLost = true;
        else
            fixture.provider()->failing.insert("send");

        EXPECT_FALSE(runTask(fixture.controller->sendEditor(draft("d1"))));
        const auto kept = storedDraft(fixture, "d1");
        ASSERT_TRUE(kept && kept->sendingMessageId);
        // Both faults are lifted before the flush, so what happens next depends on the sent-mail
        // check alone. The third case then makes that check fail.
        fixture.provider()->sendAnswerLost = false;
        fixture.provider()->failing.clear();
        if (c.checkFails)
            fixture.provider()->failing.insert("hasSentMessage");
        runTask(fixture.controller->flushOutbox());

        // A single check is expected in the list, made by the flush; the first send has nothing
        // earlier to ask about. It must ask for exactly the Message-ID that was stored with the
        // entry.
        EXPECT_EQ(fixture.provider()->callsOf("hasSentMessage"),
                  QStringList{"hasSentMessage " + *kept->sendingMessageId});
        EXPECT_EQ(fixture.provider()->callsOf("send").size(), c.sends);
        for (const DraftMessage& sent : fixture.provider()->sent)
            EXPECT_EQ(sent.rfcMessageId, kept->sendingMessageId);
        EXPECT_EQ(!storedDraft(fixture, "d1"), c.leftTheOutbox);
        // A message found in the sent mail gets its local sent copy just like one that was sent
        // normally, so the copy exists exactly when the entry has left.
        EXPECT_EQ(fixture.locate("sent-d1").has_value(), c.leftTheOutbox);
    }
}

// A refusal for good (an SMTP 5xx reply) takes the entry out of the outbox
// after that one try and turns it back into a draft that says why; a
// temporary one (4xx, a dropped connection) keeps it in the outbox.
TEST(MailOutbox, ARefusalForGoodReturnsTheEntryToTheDraftsWithTheReason)
{
    // A replyCode of 0 means the provider gives no refusal of its own; the dropped connection is
    // then produced by making the send call fail.
    struct Case {
        const char* name;
        int replyCode;
        bool lostConnection;
        const char* status;
    };
    const Case cases[] = {
        {"a refused recipient", 550, false, "draft"},
        {"a message too large", 552, false, "draft"},
        {"a busy server", 451, false, "outbox"},
        {"a dropped connection", 0, true, "outbox"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fixture;
        fixture.restoreWith({Fixture::me});
        fixture.provider()->sendReplyCode = c.replyCode;
        if (c.lostConnection)
            fixture.provider()->failing.insert("send");

        EXPECT_FALSE(runTask(fixture.controller->sendEditor(draft("d1"))));
        // Gives the entry a chance to be tried again, which tells the two kinds of failure apart:
        // a refused one is a plain draft by now and is passed over, a temporary one is sent a
        // second time.
        runTask(fixture.controller->flushOutbox());

        const auto kept = storedDraft(fixture, "d1");
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->status, c.status);
        ASSERT_TRUE(kept->sendFailure);
        if (c.replyCode != 0) {
            EXPECT_TRUE(kept->sendFailure->contains(QString::number(c.replyCode))) << kept->sendFailure->toStdString();
        }
        const bool refused = QString(c.status) == "draft";
        EXPECT_EQ(fixture.provider()->callsOf("send").size(), refused ? 1 : 2);
        // A temporary failure keeps the Message-ID, because the next flush needs it to look for
        // the message in the sent mail. After a refusal for good the message was not taken, so the
        // draft drops it.
        EXPECT_EQ(kept->sendingMessageId.has_value(), !refused);
        EXPECT_TRUE(fixture.provider()->sent.empty());
        EXPECT_FALSE(fixture.locate("sent-d1"));
    }
}

// Sending the corrected draft again starts afresh: the old reason goes.
TEST(MailOutbox, ARefusedDraftSentAgainGoesWithoutItsOldReason)
{
    Fixture fixture;
    fixture.restoreWith({Fixture::me});
    fixture.provider()->sendReplyCode = 550;
    EXPECT_FALSE(runTask(fixture.controller->sendEditor(draft("d1"))));
    fixture.provider()->sendReplyCode = 0;

    // Passes the draft as the store holds it, with the state left by the refusal, the way a user
    // would reopen and send it. That leftover state must not block the new send.
    EXPECT_TRUE(runTask(fixture.controller->sendEditor(*storedDraft(fixture, "d1"))));

    EXPECT_EQ(fixture.provider()->sent.size(), 1u);
    EXPECT_FALSE(storedDraft(fixture, "d1"));
}

// After the first failure the next flush tries again; then the pause before
// each try doubles from a minute.
TEST(MailOutbox, TemporaryFailuresAreTriedAgainAfterGrowingPauses)
{
    Fixture fixture;
    fixture.restoreWith({Fixture::me});
    fixture.provider()->sendReplyCode = 421;
    EXPECT_FALSE(runTask(fixture.controller->sendEditor(draft("d1"))));
    runTask(fixture.controller->flushOutbox());
    ASSERT_EQ(fixture.provider()->callsOf("send").size(), 2);

    // Each round stops one second short of the pause, where a flush must do nothing, then moves
    // the last second and expects exactly one more try. In the first round that is 59 s and then
    // 60 s; the skipped flush must not restart the pause.
    for (const int pauseSeconds : {60, 120, 240}) {
        SCOPED_TRACE(pauseSeconds);
        const qsizetype before = fixture.provider()->callsOf("send").size();
        fixture.clock->advance(std::chrono::seconds(pauseSeconds - 1));
        runTask(fixture.controller->flushOutbox());
        EXPECT_EQ(fixture.provider()->callsOf("send").size(), before);
        fixture.clock->advance(1s);
        runTask(fixture.controller->flushOutbox());
        EXPECT_EQ(fixture.provider()->callsOf("send").size(), before + 1);
    }
    // One failure from sendEditor, one from the first flush and one from each of the three rounds.
    EXPECT_EQ(storedDraft(fixture, "d1")->failedSends, 5);

    fixture.provider()->sendReplyCode = 0;
    // The next pause is 240 s doubled. Reaching it exactly is enough for the entry to be due.
    fixture.clock->advance(480s);
    runTask(fixture.controller->flushOutbox());
    EXPECT_EQ(fixture.provider()->sent.size(), 1u);
    EXPECT_FALSE(storedDraft(fixture, "d1"));
}

// The entry leaves the outbox and the sent copy is recorded the moment the
// server took the message, while the provider still files its own copy: a
// stop from then on never sends it again.
TEST(MailOutbox, TheEntryIsMarkedSentBeforeTheProviderFilesTheCopy)
{
    Fixture fixture;
    fixture.restoreWith({Fixture::me});
    fixture.provider()->filesSentCopy = true;
    // Stops the provider between its two steps: the server has the message, but the filing of the
    // copy has not finished.
    fixture.provider()->holdNext("fileSentCopy");

    // The task is kept rather than run to its end, since it cannot finish before releaseHeld and
    // the state in between is what matters here.
    auto sending = fixture.controller->sendEditor(draft("d1"));
    test::drainEvents();
    ASSERT_EQ(fixture.provider()->waitingCalls(), 1);

    EXPECT_FALSE(storedDraft(fixture, "d1"));
    EXPECT_TRUE(fixture.locate("sent-d1"));
    fixture.provider()->releaseHeld();
    EXPECT_TRUE(runTask(std::move(sending)));
}

// The draft's own files come first, followed by the attachments of the message it forwards. A path
// whose file no longer exists is left out and does not stop the send.
TEST(MailOutbox, AttachmentsComeFromExistingFilesAndTheForwardedMessage)
{
    Fixture fixture;
    fixture.restoreWith({Fixture::me});
    const QString present = fixture.dataFolder.filePath("notes.txt");
    QFile file(present);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("my notes");
    file.close();
    // The store knows which attachments message "7" has, while their bytes come from the provider
    // under the key "7/2", message id then attachment id. Both must be set up for chart.png to be
    // sent.
    runTask(fixture.store->saveAttachments(Fixture::me, "7", {{.id = "2", .filename = "chart.png"}}));
    fixture.provider()->attachments.insert("7/2", "png bytes");
    LocalDraft forward = draft("d1");
    forward.kind = DraftKind::forward;
    forward.forwardOf = "7";
    forward.attachmentPaths = {present, fixture.dataFolder.filePath("missing.txt")};

    EXPECT_TRUE(runTask(fixture.controller->sendEditor(forward)));

    ASSERT_EQ(fixture.provider()->sent.size(), 1u);
    EXPECT_EQ(fixture.provider()->sent[0].attachments,
              (std::vector<DraftAttachmentData>{{"notes.txt", "my notes"}, {"chart.png", "png bytes"}}));
}

TEST(MailOutbox, TheSignatureIsAddedOnlyWhenTheDraftAsksForIt)
{
    Fixture fixture;
    fixture.restoreWith({Fixture::me});
    runTask(fixture.store->setSignature(Fixture::me, QString("<b>Me</b>")));
    LocalDraft signed_ = draft("signed");
    signed_.includeSignature = true;

    runTask(fixture.controller->sendEditor(signed_));
    runTask(fixture.controller->sendEditor(draft("unsigned")));

    ASSERT_EQ(fixture.provider()->sent.size(), 2u);
    // The plain text takes the signature without its HTML tags, below a "-- " line. The space
    // after the dashes is part of the usual signature separator and has to stay.
    EXPECT_EQ(fixture.provider()->sent[0].text, "Hello there\n\n-- \nMe");
    EXPECT_EQ(fixture.provider()->sent[1].text, "Hello there");
    EXPECT_FALSE(fixture.provider()->sent[1].html);
}

// The undo timer and a synchronisation pass flush at the same moment: the
// entry one flush is sending must not be sent by the other.
TEST(MailOutbox, OverlappingFlushesSendAnEntryExactlyOnce)
{
    Fixture fixture;
    fixture.restoreWith({Fixture::me});
    runTask(fixture.controller->sendLater(draft("d1")));
    fixture.provider()->holdNext("send");

    fixture.clock->advance(10250ms);  // the timer's flush starts sending and waits
    test::drainEvents();
    ASSERT_EQ(fixture.provider()->waitingCalls(), 1);
    auto pass = fixture.controller->sync();  // its flush overlaps
    test::drainEvents();
    fixture.provider()->releaseHeld();
    runTask(std::move(pass));
    test::drainEvents();

    // Counts calls rather than delivered messages, so even a second attempt that came to nothing
    // would fail the test.
    EXPECT_EQ(fixture.provider()->callsOf("send").size(), 1);
    EXPECT_FALSE(storedDraft(fixture, "d1"));
    EXPECT_TRUE(fixture.locate("sent-d1"));
}

// A flush reads its list once and then waits during each send, so entries further down may be gone
// by the time it reaches them. It has to look at each entry again before sending.
TEST(MailOutbox, AFlushWorkingFromAStaleListDoesNotResendWhatAnotherFlushSent)
{
    Fixture fixture;
    fixture.restoreWith({Fixture::me});
    // Both entries are saved straight into the outbox state, without sendLater, so no undo window
    // delays them. The later time given to "newer" puts it first in the flush's order.
    runTask(fixture.controller->saveEditorDraft(draft("older").copyWith("outbox", fixture.clock->now())));
    runTask(fixture.controller->saveEditorDraft(draft("newer").copyWith("outbox", fixture.clock->now().addSecs(1))));
    fixture.provider()->holdNext("send");

    auto first = fixture.controller->flushOutbox();  // read both, waits on sending "newer"
    runTask(fixture.controller->flushOutbox());      // skips "newer", sends "older"
    fixture.provider()->releaseHeld();
    runTask(std::move(first));  // "older" is still on its list, but already sent

    // Two calls in all: "newer" only from the first flush and "older" only from the second. A
    // third call would mean the first flush trusted its old list.
    EXPECT_EQ(fixture.provider()->callsOf("send"), (QStringList{"send Plans newer", "send Plans older"}));
    EXPECT_TRUE(runTask(fixture.controller->allDrafts()).empty());
}

// The drafts belong to different accounts, so the order has to hold across the merged list and not
// just within one account. They are saved oldest first, so the order of saving cannot give the
// expected result by chance.
TEST(MailOutbox, AllDraftsListsEveryAccountNewestChangeFirst)
{
    Fixture fixture;
    fixture.restoreWith({Fixture::me, Fixture::other});
    LocalDraft older = draft("older");
    LocalDraft newer = draft("newer");
    newer.accountId = Fixture::other;
    newer.updatedAt = older.updatedAt.addSecs(60);
    runTask(fixture.controller->saveEditorDraft(older));
    runTask(fixture.controller->saveEditorDraft(newer));

    EXPECT_EQ(runTask(fixture.controller->allDrafts()), (std::vector<LocalDraft>{newer, older}));

    runTask(fixture.controller->deleteEditorDraft(Fixture::other, "newer"));
    EXPECT_EQ(runTask(fixture.controller->allDrafts()), std::vector<LocalDraft>{older});
}

// A snoozed message leaves the list at once but stays in the store under SNOOZED. A
// synchronisation pass brings it back once its time has come.
TEST(MailSnooze, SnoozingHidesAtOnceAndADuePassWakesItWithoutCountingItAsNew)
{
    Fixture fixture;
    const auto message = fixture.put(fixture.message("7"));
    fixture.restoreWith({Fixture::me});

    runTask(fixture.controller->snooze(message, fixture.clock->now().addSecs(3600)));
    EXPECT_TRUE(fixture.controller->state().messages.empty());
    EXPECT_EQ(fixture.locate("7")->folder, "SNOOZED");

    fixture.clock->setNow(fixture.clock->now().addSecs(1800));
    runTask(fixture.controller->sync());
    EXPECT_TRUE(fixture.controller->state().messages.empty());

    // The two steps of 1800 s add up to the 3600 s of the snooze, so the message is due at exactly
    // that moment, not only after it.
    fixture.clock->setNow(fixture.clock->now().addSecs(1800));
    runTask(fixture.controller->sync());
    EXPECT_EQ(fixture.listedIds(), std::vector<QString>{"7"});
    EXPECT_EQ(fixture.controller->state().newArrivals, 0);
    EXPECT_TRUE(fixture.notifications.isEmpty());
    // Asks for snoozes due up to a year ahead, so one that was left behind or moved to a later
    // time would be listed too.
    EXPECT_TRUE(runTask(fixture.store->dueSnoozes(Fixture::me, fixture.clock->now().addYears(1))).empty());
    // Snoozing and waking are kept in the local store; the provider is never asked to move the
    // message.
    EXPECT_TRUE(fixture.provider()->callsOf("move").isEmpty());
}

// The clock stands still and no pass is run, so the message's return comes from unsnooze alone.
// The wake-up record must go with it, or it would stay in the store for a message that is already
// back.
TEST(MailSnooze, UnsnoozeReturnsTheMessageAtOnce)
{
    Fixture fixture;
    const auto message = fixture.put(fixture.message("7"));
    fixture.restoreWith({Fixture::me});
    runTask(fixture.controller->snooze(message, fixture.clock->now().addSecs(3600)));

    runTask(fixture.controller->unsnooze(message));

    EXPECT_EQ(fixture.listedIds(), std::vector<QString>{"7"});
    EXPECT_TRUE(runTask(fixture.store->dueSnoozes(Fixture::me, fixture.clock->now().addYears(1))).empty());
}

}  // namespace
}  // namespace fenro
