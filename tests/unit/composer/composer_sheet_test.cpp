/*
 * Drives the composer's view model from opening to its end: filling the fields from a seed or a
 * draft, choosing the sender, attaching files, taking writing help, then sending, saving or
 * discarding. The tests build a sheet through open, run its coroutines with runTask and look at
 * the sheet, the stored drafts, the recorded notices and what the fake provider sent. A sent
 * message first waits in the outbox for 10 seconds, so the tests of Undo move the clock and drain
 * the event loop to reach the moment they check.
 */
#include "fakes/failing_store_roles.h"
#include "fakes/fake_writing_assistance.h"
#include "fakes/recording_notices.h"
#include "mail/composing/attachment_chip_name.h"
#include "ui/composer/composer_sheet_view_model.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "unit/mail/mail_controller_fixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QFile>
#include <QUrl>
#include <QLocale>
#include <gtest/gtest.h>

#include <memory>

namespace fenro {
namespace {

using test::runTask;
using namespace std::chrono_literals;


// A test calls restoreWith before open, since the sheet picks its account from the connected ones
// while it opens. Store, controller and clock come from the shared mail fixture, so what the sheet
// does through the controller can be read back from mail.store.
class ComposerSheetTest : public testing::Test {
protected:
    test::MailControllerFixture mail;
    // Where the sheet reads signatures: the mail controller's store, with reads that can be made to fail.
    std::shared_ptr<test::FailingAccountStore> accountStore = std::make_shared<test::FailingAccountStore>(mail.store);
    std::shared_ptr<test::FakeWritingAssistance> assistance = std::make_shared<test::FakeWritingAssistance>();
    // What the file picker returns. It is copied at the time of the call, so a test can set it
    // after the sheet is open.
    std::vector<QString> picked;
    std::shared_ptr<test::RecordingNotices> recordedNotices = std::make_shared<test::RecordingNotices>();
    // A reference into recordedNotices, which therefore has to be declared first. It sees later
    // notices as well, in the order they were shown.
    std::vector<Notice>& notices = recordedNotices->shown;
    // The drafts an undone send reopened.
    std::vector<LocalDraft> reopened;

    // Builds a sheet from nothing, from the seed of an answer, or from a draft to go on with. The
    // service lambdas hold this, so a sheet must not outlive the fixture; the tests keep it as a
    // local.
    std::unique_ptr<ComposerSheetViewModel> open(std::optional<ReplySeed> seed = {},
                                                 std::optional<LocalDraft> draft = {})
    {
        auto sheet = std::make_unique<ComposerSheetViewModel>(
            ComposerSheetServices{
                .mail = mail.controller,
                .accountStore = [this]() -> QCoro::Task<std::shared_ptr<AccountStore>> {
                    co_return std::shared_ptr<AccountStore>(accountStore);
                },
                .pickFiles = [this]() -> QCoro::Task<std::vector<QString>> { co_return std::vector<QString>(picked); },
                .notices = recordedNotices,
                .assistance = assistance,
                .clock = mail.clock,
                .reopen = [this](LocalDraft draft) { reopened.push_back(std::move(draft)); },
            },
            std::move(seed), std::move(draft));
        // Choosing the account is a coroutine that also reads the signature. It is finished here
        // so that a test starts with the sender settled.
        runTask(sheet->selectInitialAccount());
        return sheet;
    }

    std::vector<LocalDraft> draftsOf(const QString& accountId)
    {
        return runTask(mail.store->draftsFor(accountId));
    }

    // Stores a draft that differs from a new message in the ways the tests look for: reply ids, no
    // signature, an attachment, and a time 600 seconds back, so that a fresh save shows in
    // updatedAt. The id is fixed, so a test can follow the entry.
    LocalDraft storedDraft(const QString& accountId, const QString& status = vocabulary::draftStatus::draft)
    {
        LocalDraft draft{
            .id = QStringLiteral("d-1"),
            .accountId = accountId,
            .to = {QStringLiteral("ann@z.test"), QStringLiteral("bo@z.test")},
            .cc = {QStringLiteral("cy@z.test")},
            .subject = QStringLiteral("Plans"),
            .body = QStringLiteral("Saturday?"),
            .status = status,
            .kind = DraftKind::reply,
            .inReplyTo = QStringLiteral("r-9"),
            .rfcReferences = {QStringLiteral("<a@z>")},
            .includeSignature = false,
            .attachmentPaths = {QStringLiteral("/tmp/map.pdf")},
            .updatedAt = mail.clock->now().addSecs(-600),
        };
        runTask(mail.store->saveDraft(draft));
        return draft;
    }

    // Leaves accountId unset, so the seed asks for no account of its own. The body is the bare
    // quote; the empty lines above it are the sheet's to add.
    static ReplySeed seedOf(DraftKind kind, std::vector<QString> cc = {})
    {
        return ReplySeed{
            .kind = kind,
            .to = {QStringLiteral("ann@z.test")},
            .cc = std::move(cc),
            .subject = QStringLiteral("Re: Lunch"),
            .body = QStringLiteral("On an earlier date, ann@z.test wrote:\n> Lunch?"),
            .inReplyTo = QStringLiteral("r-1"),
            .threadRemoteId = QStringLiteral("t-1"),
            .rfcInReplyTo = QStringLiteral("<m1@z>"),
            .rfcReferences = {QStringLiteral("<m0@z>"), QStringLiteral("<m1@z>")},
        };
    }
};

TEST_F(ComposerSheetTest, OpensWithTheFieldsAndTitleOfItsKind)
{
    mail.restoreWith({mail.me});
    struct Case {
        std::optional<ReplySeed> seed;
        bool fromDraft = false;
        QString title, to, cc, subject;
        bool ccVisible = false;
        bool caretAtStart = false;
    };
    // The Cc row is open when there are Cc addresses. The caret starts at the top for a seed,
    // where the answer goes above the quote, but not for a draft. The last case is a draft of kind
    // reply and is still titled "New message".
    const Case cases[] = {
        {std::nullopt, false, "New message", "", "", "", false, false},
        {seedOf(DraftKind::reply), false, "Reply", "ann@z.test", "", "Re: Lunch", false, true},
        {seedOf(DraftKind::replyAll, {"bo@z.test", "cy@z.test"}), false, "Reply", "ann@z.test",
         "bo@z.test, cy@z.test", "Re: Lunch", true, true},
        {seedOf(DraftKind::forward), false, "Forward", "ann@z.test", "", "Re: Lunch", false, true},
        {std::nullopt, true, "New message", "ann@z.test, bo@z.test", "cy@z.test", "Plans", true, false},
    };
    for (const Case& c : cases) {
        const auto sheet = open(c.seed, c.fromDraft ? std::optional(storedDraft(mail.me)) : std::nullopt);
        SCOPED_TRACE(c.title.toStdString() + " " + c.to.toStdString());
        EXPECT_EQ(sheet->title(), c.title);
        EXPECT_EQ(sheet->to(), c.to);
        EXPECT_EQ(sheet->cc(), c.cc);
        EXPECT_EQ(sheet->subject(), c.subject);
        EXPECT_EQ(sheet->ccVisible(), c.ccVisible);
        EXPECT_FALSE(sheet->bccVisible());
        EXPECT_EQ(sheet->caretAtStart(), c.caretAtStart);
    }
}

TEST_F(ComposerSheetTest, ASeedPutsTheQuoteBelowTwoEmptyLines)
{
    mail.restoreWith({mail.me});
    const auto sheet = open(seedOf(DraftKind::reply));
    EXPECT_EQ(sheet->body(), QStringLiteral("\n\nOn an earlier date, ann@z.test wrote:\n> Lunch?"));
    EXPECT_TRUE(sheet->includeSignature());
    EXPECT_TRUE(sheet->attachmentPaths().empty());
}

TEST_F(ComposerSheetTest, OneAccountNeedsNoFromMenu)
{
    mail.restoreWith({mail.me});
    const auto sheet = open();
    EXPECT_FALSE(sheet->fromMenuVisible());
    EXPECT_EQ(sheet->fromAccount(), mail.me);
    EXPECT_TRUE(sheet->canSend());
}

TEST_F(ComposerSheetTest, SeveralAccountsOfferTheFromMenuWithTheFirstChosen)
{
    mail.restoreWith({mail.me, mail.other});
    const auto sheet = open();
    EXPECT_TRUE(sheet->fromMenuVisible());
    EXPECT_EQ(sheet->accounts(), (QStringList{mail.me, mail.other}));
    EXPECT_EQ(sheet->fromAccount(), mail.me);
}

// An answer goes out from the account that received the message and a
// reopened draft from its own; an account no longer connected falls back to
// the first.
TEST_F(ComposerSheetTest, AnswersAndDraftsKeepTheirOwnAccount)
{
    mail.restoreWith({mail.me, mail.other});
    const QString gone = QStringLiteral("gone@example.test");
    for (const QString& owner : {mail.other, mail.me, gone}) {
        const auto answer = open(ReplySeed{.subject = QStringLiteral("Re: Hi"), .accountId = owner});
        // With both accounts connected, mail.other is kept although it is second in the list, and
        // the unknown address gives mail.me, the first.
        EXPECT_EQ(answer->fromAccount(), owner == gone ? mail.me : owner) << owner.toStdString();
        const auto reopened = open({}, storedDraft(owner));
        EXPECT_EQ(reopened->fromAccount(), owner == gone ? mail.me : owner) << owner.toStdString();
    }
}

TEST_F(ComposerSheetTest, SelectingAnAccountLoadsItsSignature)
{
    mail.restoreWith({mail.me, mail.other});
    // Two paragraphs with markup. The line shown is the text of the first, "Ann Lee", without the
    // tags and without "Acme".
    runTask(mail.store->setSignature(mail.other, QStringLiteral("<p><b>Ann</b> Lee</p><p>Acme</p>")));
    const auto sheet = open();
    EXPECT_EQ(sheet->fromAccount(), mail.me);
    EXPECT_FALSE(sheet->hasSignature());

    runTask(sheet->selectAccount(mail.other));
    EXPECT_EQ(sheet->fromAccount(), mail.other);
    EXPECT_TRUE(sheet->hasSignature());
    EXPECT_EQ(sheet->signatureLine(), QStringLiteral("Ann Lee"));
}

TEST_F(ComposerSheetTest, ASignatureThatCannotBeReadLeavesNoSender)
{
    mail.restoreWith({mail.me});
    // Fails the sheet's own read of the signature. The controller works through another store
    // object and is not touched.
    accountStore->failing.insert(QStringLiteral("signatureOf"));
    const auto sheet = open();
    // An account is not taken until its signature has been read, so the failure leaves the sender
    // empty and sending switched off.
    EXPECT_EQ(sheet->fromAccount(), QString());
    EXPECT_FALSE(sheet->canSend());
}

TEST_F(ComposerSheetTest, ClosingSavesDeletesOrDropsTheDraft)
{
    mail.restoreWith({mail.me});
    // A new message with only blanks is not saved.
    auto blank = open();
    blank->setSubject(QStringLiteral("   "));
    blank->setBody(QStringLiteral("\n\n"));
    runTask(blank->dismiss());
    EXPECT_TRUE(draftsOf(mail.me).empty());

    // A draft reopened unchanged is saved again under its id with a new time.
    const LocalDraft original = storedDraft(mail.me);
    // The temporary sheet lives to the end of the full statement, so it is still there while
    // runTask finishes dismiss.
    runTask(open(std::nullopt, original)->dismiss());
    auto drafts = draftsOf(mail.me);
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(drafts[0].id, original.id);
    // The stored time lay 600 seconds back, so being equal to now shows that the draft was written
    // again.
    EXPECT_EQ(drafts[0].updatedAt, mail.clock->now());
    EXPECT_EQ(drafts[0].to, original.to);
    // Nothing in this test sets the kind, the ids or the references on the sheet, so they have to
    // be carried over from the opened draft. Losing them would cut the reply off from its thread.
    EXPECT_EQ(drafts[0].kind, DraftKind::reply);
    EXPECT_EQ(drafts[0].inReplyTo, original.inReplyTo);
    EXPECT_EQ(drafts[0].rfcReferences, original.rfcReferences);
    EXPECT_EQ(drafts[0].attachmentPaths, original.attachmentPaths);
    EXPECT_FALSE(drafts[0].includeSignature);

    // The same draft emptied is deleted.
    auto emptied = open(std::nullopt, original);
    // The four setters share one signature, so a loop over member pointers can blank them. A lone
    // space counts as empty.
    for (auto setter : {&ComposerSheetViewModel::setTo, &ComposerSheetViewModel::setCc,
                        &ComposerSheetViewModel::setSubject, &ComposerSheetViewModel::setBody})
        (emptied.get()->*setter)(QStringLiteral(" "));
    runTask(emptied->dismiss());
    EXPECT_TRUE(draftsOf(mail.me).empty());
}

TEST_F(ComposerSheetTest, AReopenedOutboxEntryStaysInTheOutbox)
{
    mail.restoreWith({mail.me});
    const LocalDraft entry = storedDraft(mail.me, vocabulary::draftStatus::outbox);
    auto sheet = open(std::nullopt, entry);
    sheet->setBody(QStringLiteral("Sunday instead?"));
    runTask(sheet->dismiss());
    const auto drafts = draftsOf(mail.me);
    ASSERT_EQ(drafts.size(), 1u);
    // The save has to keep the status the entry came with; as a plain draft it would no longer be
    // waiting to go out.
    EXPECT_EQ(drafts[0].status, vocabulary::draftStatus::outbox);
    EXPECT_EQ(drafts[0].body, QStringLiteral("Sunday instead?"));
}

TEST_F(ComposerSheetTest, WithoutAnAccountNothingIsSentOrSavedAndNoDraftIsLost)
{
    mail.restoreWith({});
    auto fresh = open();
    fresh->setTo(QStringLiteral("ann@z.test"));
    fresh->setBody(QStringLiteral("Hello"));
    EXPECT_FALSE(fresh->canSend());
    // Called although canSend is false: the method has to hold back by itself.
    runTask(fresh->sendMessage());
    runTask(fresh->dismiss());
    EXPECT_TRUE(draftsOf(mail.me).empty());

    const LocalDraft kept = storedDraft(mail.me);
    runTask(open(std::nullopt, kept)->dismiss());
    // The entry must equal the one that was stored. With no account to save under, dismiss leaves
    // it as it is and does not delete it.
    EXPECT_EQ(draftsOf(mail.me), std::vector<LocalDraft>{kept});
}

TEST_F(ComposerSheetTest, ADraftOfTheSecondAccountIsSavedUnderItsOwnAccount)
{
    mail.restoreWith({mail.me, mail.other});
    auto sheet = open(std::nullopt, storedDraft(mail.other));
    EXPECT_EQ(sheet->fromAccount(), mail.other);
    runTask(sheet->dismiss());
    // mail.me is first in the list, so a sheet that ignored the draft's owner would have saved it
    // here.
    EXPECT_TRUE(draftsOf(mail.me).empty());
    const auto kept = draftsOf(mail.other);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].id, QStringLiteral("d-1"));
}

TEST_F(ComposerSheetTest, SendingNeedsARecipient)
{
    mail.restoreWith({mail.me});
    auto sheet = open();
    // Separators and blanks with nothing between them, so the list of recipients comes out empty.
    sheet->setTo(QStringLiteral(" , ;"));
    sheet->setBody(QStringLiteral("Hello"));
    runTask(sheet->sendMessage());
    EXPECT_EQ(sheet->errorText(), QStringLiteral("Add at least one recipient."));
    EXPECT_TRUE(sheet->isOpen());
    EXPECT_FALSE(sheet->sending());
    EXPECT_TRUE(runTask(mail.store->draftsFor(mail.me)).empty());
}

// An entry that is no address is named, with the reason, before anything is
// sent; the named forms people write go out as entries of their own.
TEST_F(ComposerSheetTest, AnInvalidAddressIsNamedBeforeSendingAndNamedOnesAreKept)
{
    mail.restoreWith({mail.me});
    auto sheet = open();
    // The comma inside the quotes belongs to the name, so this is two entries and not three.
    sheet->setTo(QStringLiteral("\"Doe, Jane\" <jane@x.test>, bob@y.test"));
    // A name and an address without brackets. This one entry in Cc stops the whole send, although
    // To is valid.
    sheet->setCc(QStringLiteral("Carl carl@z.test"));
    sheet->setBody(QStringLiteral("Hello"));
    runTask(sheet->sendMessage());
    EXPECT_EQ(sheet->errorText(), QString::fromUtf8("\u201CCarl carl@z.test\u201D is not an address: Put the address in "
                                                    "angle brackets after the name: Name <name@example.com>."));
    EXPECT_TRUE(sheet->isOpen());
    EXPECT_TRUE(runTask(mail.store->draftsFor(mail.me)).empty());

    // The failed try leaves the sheet usable: with the entry put right, the same sheet sends.
    sheet->setCc(QStringLiteral("Carl <carl@z.test>"));
    runTask(sheet->sendMessage());
    const auto queued = runTask(mail.store->draftsFor(mail.me, QStringLiteral("outbox")));
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].to, (std::vector<QString>{"\"Doe, Jane\" <jane@x.test>", "bob@y.test"}));
    EXPECT_EQ(queued[0].cc, std::vector<QString>{"Carl <carl@z.test>"});
}

// A draft the server refused opens saying why.
TEST_F(ComposerSheetTest, ARefusedDraftOpensWithTheServersReason)
{
    mail.restoreWith({mail.me});
    // This draft is not in the store; the reason comes from the draft handed to open.
    auto sheet = open({}, LocalDraft{.id = QStringLiteral("d-1"),
                                     .accountId = mail.me,
                                     .to = {QStringLiteral("nobody@refused.test")},
                                     .sendFailure = QStringLiteral("SMTP RCPT TO failed: 550 no such user")});
    EXPECT_EQ(sheet->errorText(), QStringLiteral("Not sent: SMTP RCPT TO failed: 550 no such user"));
}

// Dropped local files are attached; a web address or a folder is not.
TEST_F(ComposerSheetTest, DroppedLocalFilesAreAttached)
{
    mail.restoreWith({mail.me});
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("notes.txt")));
    // A real file of five bytes, because the sheet shows the size of what it attaches.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("12345");
    file.close();
    auto sheet = open();

    sheet->attachDropped({QUrl::fromLocalFile(file.fileName()), QUrl(QStringLiteral("https://example.com/a.png")),
                          QUrl::fromLocalFile(folder.path())});

    EXPECT_EQ(sheet->attachmentNames(), QStringList{QStringLiteral("notes.txt")});
    // The expected text is formatted through QLocale as well, so the test holds whatever the
    // language of the machine.
    EXPECT_EQ(sheet->attachmentSizes(), QStringList{QLocale().formattedDataSize(5, 0, QLocale::DataSizeTraditionalFormat)});
    EXPECT_EQ(sheet->attachmentPaths(), std::vector<QString>{file.fileName()});
}

TEST_F(ComposerSheetTest, UndoWhileTheMessageIsBeingSentSaysItIsAlreadySent)
{
    mail.restoreWith({mail.me});
    auto sheet = open(seedOf(DraftKind::fresh, {QStringLiteral("bo@z.test")}));
    sheet->setBody(QStringLiteral("On its way"));
    runTask(sheet->sendMessage());
    ASSERT_EQ(notices.size(), 1u);
    // The next send will wait inside the provider, which keeps the message between queued and
    // sent.
    mail.provider()->holdNext(QStringLiteral("send"));
    // Past the 10 seconds in which the message can be taken back, so the controller starts to send
    // it.
    mail.clock->advance(11s);
    test::drainEvents();
    // Without a call waiting here, the Undo below would merely cancel a queued message and the
    // test would check something else.
    ASSERT_EQ(mail.provider()->waitingCalls(), 1);

    // Undo comes while the send is under way. The held call is then released, so that both can
    // finish before the checks.
    notices[0].action();
    test::drainEvents();
    mail.provider()->releaseHeld();
    test::drainEvents();

    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].text, QStringLiteral("Already sent"));
    // The late Undo neither stops the message nor has it sent twice, and no draft comes back.
    EXPECT_EQ(mail.provider()->sent.size(), 1u);
    EXPECT_TRUE(runTask(mail.store->draftsFor(mail.me)).empty());
}

TEST_F(ComposerSheetTest, SendingQueuesTheMessageAndUndoBringsItBackIntact)
{
    mail.restoreWith({mail.me});
    auto sheet = open(seedOf(DraftKind::replyAll, {QStringLiteral("bo@z.test")}));
    sheet->setBcc(QStringLiteral("boss@z.test"));
    // Puts the answer above the empty lines and the quote that the seed left in the body.
    sheet->setBody(QStringLiteral("Yes!") + sheet->body());
    // Both spies are connected before the send, as signals emitted during it would otherwise be
    // missed.
    QSignalSpy closed(sheet.get(), &ComposerSheetViewModel::closed);
    QSignalSpy finished(sheet.get(), &ComposerSheetViewModel::finished);

    runTask(sheet->sendMessage());

    EXPECT_FALSE(sheet->isOpen());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    const auto outbox = runTask(mail.store->draftsFor(mail.me, vocabulary::draftStatus::outbox));
    ASSERT_EQ(outbox.size(), 1u);
    EXPECT_EQ(outbox[0].id, sheet->draftId());
    EXPECT_EQ(outbox[0].bcc, std::vector<QString>{QStringLiteral("boss@z.test")});
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, QStringLiteral("Sending in 10 seconds…"));
    // The notice stays up for as long as the message waits, so Undo is on offer for the whole
    // time.
    EXPECT_EQ(notices[0].shownFor, 10s);
    EXPECT_EQ(notices[0].actionLabel, QStringLiteral("Undo"));

    // Dismissing after the send saves nothing over the outbox entry.
    runTask(sheet->dismiss());
    // Half of the 10 seconds has gone, so the message is still queued and can be taken back.
    mail.clock->advance(5s);
    notices[0].action();
    test::drainEvents();

    const auto drafts = runTask(mail.store->draftsFor(mail.me));
    ASSERT_EQ(drafts.size(), 1u);
    const LocalDraft& back = drafts[0];
    // The entry turns from outbox back into a draft with its recipients, thread id and references,
    // so that sending it later still answers in the same thread.
    EXPECT_EQ(back.status, vocabulary::draftStatus::draft);
    EXPECT_EQ(back.to, (std::vector<QString>{QStringLiteral("ann@z.test")}));
    EXPECT_EQ(back.cc, (std::vector<QString>{QStringLiteral("bo@z.test")}));
    EXPECT_EQ(back.subject, QStringLiteral("Re: Lunch"));
    EXPECT_TRUE(back.body.startsWith(QStringLiteral("Yes!\n\nOn an earlier date")));
    EXPECT_EQ(back.kind, DraftKind::replyAll);
    EXPECT_EQ(back.inReplyTo, QStringLiteral("r-1"));
    EXPECT_EQ(back.threadRemoteId, QStringLiteral("t-1"));
    EXPECT_EQ(back.rfcInReplyTo, QStringLiteral("<m1@z>"));
    EXPECT_EQ(back.rfcReferences, (std::vector<QString>{QStringLiteral("<m0@z>"), QStringLiteral("<m1@z>")}));
    // The message opens again to go on writing.
    ASSERT_EQ(reopened.size(), 1u);
    EXPECT_EQ(reopened[0].id, back.id);
    EXPECT_EQ(reopened[0].body, back.body);
    EXPECT_EQ(reopened[0].status, vocabulary::draftStatus::draft);

    // Makes 15 seconds since the send. A timer that Undo had left running would have gone off at
    // 10 and sent the message.
    mail.clock->advance(10s);
    EXPECT_TRUE(mail.provider()->sent.empty());
}

// Discard deletes the stored draft it opened and leaves nothing behind.
TEST_F(ComposerSheetTest, DiscardDeletesTheDraft)
{
    mail.restoreWith({mail.me});
    const LocalDraft stored{.id = QStringLiteral("d-1"), .accountId = mail.me, .body = QStringLiteral("Half a thought"),
                            .updatedAt = mail.clock->now()};
    runTask(mail.store->saveDraft(stored));
    auto sheet = open({}, stored);
    // This edit is not in the store yet. Discarding has to drop it together with the stored text
    // and not save it on the way out.
    sheet->setBody(QStringLiteral("Half a thought, and more"));

    runTask(sheet->discardDraft());

    EXPECT_FALSE(sheet->isOpen());
    EXPECT_TRUE(draftsOf(mail.me).empty());
}

TEST_F(ComposerSheetTest, AFailedQueueKeepsTheSheetOpenWithTheReason)
{
    mail.restoreWith({mail.me});
    // This is the store the controller queues through, not the one the sheet reads signatures
    // from. The account therefore loads as usual and the failure comes at the send.
    mail.controllerStore->failing.insert(QStringLiteral("saveDraft"));
    auto sheet = open();
    sheet->setTo(QStringLiteral("ann@z.test"));
    sheet->setBody(QStringLiteral("Hello"));
    runTask(sheet->sendMessage());
    EXPECT_TRUE(sheet->isOpen());
    // Sending has to fall back to false and canSend has to be true again, or the user could not
    // try once more.
    EXPECT_FALSE(sheet->sending());
    EXPECT_TRUE(sheet->canSend());
    EXPECT_TRUE(sheet->errorText().startsWith(QStringLiteral("Could not send: ")));
    // Nothing was queued, so there is nothing to undo and no notice offers it.
    EXPECT_TRUE(notices.empty());
}

TEST_F(ComposerSheetTest, PickedFilesAreAppendedAndShownByTheirNames)
{
    mail.restoreWith({mail.me});
    auto sheet = open();
    // picked is still empty here, as when the user closes the picker without choosing a file.
    runTask(sheet->attachFiles());
    EXPECT_TRUE(sheet->attachmentPaths().empty());

    runTask(sheet->sendMessage());  // leaves an error for the pick to clear
    // Three results, one of them empty: the empty path is dropped and the two files stay in the
    // order picked. The last path mixes both separators.
    picked = {QStringLiteral("/home/ann/notes.txt"), QString(), QStringLiteral("C:\\Users\\ann/odd\\plan.pdf")};
    runTask(sheet->attachFiles());
    EXPECT_EQ(sheet->errorText(), QString());
    EXPECT_EQ(sheet->attachmentNames(), (QStringList{"notes.txt", "plan.pdf"}));

    sheet->removeAttachment(0);
    // Removing index 0 leaves the second file, whose path is still exactly as picked; just the
    // name on show is shortened.
    EXPECT_EQ(sheet->attachmentPaths(), std::vector<QString>{QStringLiteral("C:\\Users\\ann/odd\\plan.pdf")});
}

TEST(AttachmentChipNameTest, TakesTheTextAfterTheLastSeparatorOfEitherKind)
{
    // In the third path the backslash before "d.png" is the last separator; in the fourth it is
    // the slash before "e.png". A path without a separator is kept whole, and one that ends in a
    // separator gives an empty name.
    const std::pair<QString, QString> cases[] = {
        {"/a/b/c.txt", "c.txt"},
        {"C:\\a\\b.doc", "b.doc"},
        {"/a\\b/c\\d.png", "d.png"},
        {"C:\\a\\b/e.png", "e.png"},
        {"plain.txt", "plain.txt"},
        {"/dir/", ""},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(attachmentChipName(path), name) << path.toStdString();
}

TEST_F(ComposerSheetTest, TakingTheSuggestionReplacesOnlyTheBody)
{
    mail.restoreWith({mail.me});
    const LocalDraft draft = storedDraft(mail.me);
    auto sheet = open(std::nullopt, draft);
    // A single delta makes up the whole suggestion.
    assistance->remoteEvents = {SseDelta{QStringLiteral("Would Saturday suit you?")}};
    runTask(sheet->assistant()->improveWriting());
    sheet->useSuggestion();
    // The body was "Saturday?" before. Taking the suggestion also clears it from the assistant, so
    // it is no longer on offer.
    EXPECT_EQ(sheet->body(), QStringLiteral("Would Saturday suit you?"));
    EXPECT_EQ(sheet->assistant()->suggestion(), QString());
    EXPECT_EQ(sheet->attachmentPaths(), draft.attachmentPaths);
    // The stored draft had the signature switched off, while a sheet opened from a seed has it on.
    // A sheet that reset its other fields would show it here.
    EXPECT_FALSE(sheet->includeSignature());
}

TEST_F(ComposerSheetTest, AssistanceErrorsShareTheSheetsErrorLine)
{
    mail.restoreWith({mail.me});
    // Without a sign-in the assistant turns the request down, and its message appears on the line
    // that send errors use.
    assistance->signedInFlag = false;
    auto sheet = open();
    sheet->setBody(QStringLiteral("Draft"));
    runTask(sheet->assistant()->improveWriting());
    EXPECT_EQ(sheet->errorText(), QStringLiteral("Sign in from Settings to use Included AI."));
}

TEST_F(ComposerSheetTest, TheCreditBalanceFollowsTheSession)
{
    mail.restoreWith({mail.me});
    auto sheet = open();
    EXPECT_EQ(sheet->creditsText(), QString());
    QSignalSpy changed(sheet.get(), &ComposerSheetViewModel::creditsChanged);
    // Setting the number does not tell the sheet. The text changes once changeSession announces
    // it, and creditsChanged is emitted a single time.
    assistance->balance = 120;
    assistance->changeSession();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(sheet->creditsText(), QStringLiteral("120 credits"));
}

}  // namespace
}  // namespace fenro
