/*
 * Drives the composer through its window as a user would and checks the outcome at three levels:
 * the sheet's state, the drafts in the local store, and what the mail servers received. Each test
 * starts the application through the fixture, fills the sheet by mouse or keyboard, and waits for
 * conditions rather than assuming that an action is done when the event is sent. Subjects carry
 * the process id, so that searches in the shared mail peers find this run's messages. Messages
 * really sent need generous limits, because the outbox holds them back first.
 */
#include "ui/app/app_scope.h"
#include "ui/app/notice_center.h"
#include "ui/app/theme_state.h"
#include "fakes/fake_secure_storage.h"
#include "services/platform/session_controller.h"
#include "mail/imap/imap_smtp_provider.h"
#include "store/contracts/message_store.h"
#include "mail/controller/mail_controller.h"
#include "integration/platform_users.h"
#include "main/fenro_application.h"
#include "mime/mime_message_parser.h"
#include "support/local_http_server.h"
#include "support/mail_peers.h"
#include "support/smtp_sink.h"
#include "ui/composer_fixture.h"
#include "support/quick_items.h"
#include "support/run_task.h"

#include <QClipboard>
#include <QDir>
#include <QRegularExpression>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace fenro {
namespace {

using namespace std::chrono_literals;
using test::findItem;
using test::runTask;

using ComposerUiTest = test::ComposerFixture;
using test::click;
using test::noticeText;
using test::screenshot;
using test::typeInto;
using test::typeText;
using test::waitFor;

// Follows one message through its states: outbox after Send, draft after Undo and Escape, then
// outbox again and finally Sent. The subject identifies it at each stage.
TEST_F(ComposerUiTest, WritesAMessageUndoesItsSendThenSendsItForReal)
{
    startApplication();
    openComposer();
    const QString subject = QStringLiteral("Composer check ") + QString::number(QCoreApplication::applicationPid());
    typeInto(window, QStringLiteral("composerTo"), QStringLiteral("ann@example.test"));
    typeInto(window, QStringLiteral("composerSubject"), subject);
    typeInto(window, QStringLiteral("composerBody"), QStringLiteral("See you at noon."));
    screenshot(*application, QStringLiteral("composer"));

    click(window, findItem(window, QStringLiteral("composerSend")));
    ASSERT_TRUE(waitFor([this] { return application->composer().sheet() == nullptr; }));
    EXPECT_EQ(noticeText(*application), QStringLiteral("Sending in 10 seconds…"));
    // The message is already stored in the outbox while the countdown runs, which is what Undo
    // takes it back from.
    ASSERT_EQ(drafts(vocabulary::draftStatus::outbox).size(), 1u);

    QQuickItem* undo = findItem(window, QStringLiteral("noticeAction"));
    // The notice fades in, so the click waits until it is nearly opaque. The item is looked up
    // once; if it was not found, the null check makes this wait fail instead of crashing.
    ASSERT_TRUE(waitFor([undo] { return undo && undo->isVisible() && undo->opacity() > 0.9; }));
    click(window, undo);
    // Undo reopens the message; closing it keeps it as a draft.
    ASSERT_TRUE(waitFor([this] { return application->composer().sheet() != nullptr; }));
    EXPECT_EQ(application->composer().sheet()->subject(), subject);
    QTest::keyClick(window, Qt::Key_Escape);
    // Saving is asynchronous, so the draft is awaited. Once it is there, the outbox must be empty:
    // the message is in one state or the other, not both.
    ASSERT_TRUE(waitFor([this] { return drafts(vocabulary::draftStatus::draft).size() == 1; }));
    EXPECT_TRUE(drafts(vocabulary::draftStatus::outbox).empty());
    EXPECT_EQ(drafts(vocabulary::draftStatus::draft)[0].subject, subject);

    // The drafts page lists it; opening it and sending sends it for real.
    ASSERT_TRUE(application->router().go(QStringLiteral("/drafts")));
    ASSERT_TRUE(waitFor([this] { return findItem(window, QStringLiteral("draftRow:0")) != nullptr; }));
    screenshot(*application, QStringLiteral("drafts"));
    click(window, findItem(window, QStringLiteral("draftRow:0")));
    // A sheet opened from a stored draft may exist before it is ready to send, so canSend is
    // awaited as well; a click on Send before that would not be taken.
    ASSERT_TRUE(waitFor([this] { return application->composer().sheet() && application->composer().sheet()->canSend(); }));
    EXPECT_EQ(application->composer().sheet()->subject(), subject);
    QTest::qWait(500);  // the sheet slides in
    click(window, findItem(window, QStringLiteral("composerSend")));
    ASSERT_TRUE(waitFor([this] { return application->composer().sheet() == nullptr; })) << "the send was not taken";

    auto store = runTask(application->container().messageStore());
    // Reads the Sent folder from the local store anew on each poll, so it turns true once the copy
    // has been recorded there, not merely when the SMTP server has accepted the message.
    const auto sentCopy = [&] {
        for (const StoredMessage& message : runTask(store->messagesIn(config.email, vocabulary::folder::sent))) {
            if (message.subject == subject)
                return true;
        }
        return false;
    };
    // The outbox waits ten seconds before it sends; a loaded machine adds to that.
    ASSERT_TRUE(waitFor(sentCopy, 45s)) << "no copy in Sent";
    EXPECT_TRUE(drafts(vocabulary::draftStatus::outbox).empty());

    // Exactly one delivery also proves that the send undone earlier never went out; a second
    // message with this subject would make the count 2.
    EXPECT_EQ(test::sinkMessagesWith(*peers, subject.toUtf8()).size(), 1u) << "the SMTP server got no message with the subject";
}

// Gives an empty string both when nothing has the focus and when the focused item has no object
// name, so waiting for a particular name is simply false in either case.
QString activeFieldName(QQuickWindow* window)
{
    QQuickItem* focused = window->activeFocusItem();
    return focused ? focused->objectName() : QString();
}

// Presses Tab until the field named `name` has the focus; false when it
// never does within the sheet's fields.
bool tabTo(QQuickWindow* window, const QString& name)
{
    // The name is checked before each press, so a field that already has the focus costs no Tab.
    // After at most twelve presses the return line checks once more, which covers the field
    // reached by the last one.
    for (int i = 0; i < 12 && activeFieldName(window) != name; ++i)
        QTest::keyClick(window, Qt::Key_Tab);
    return activeFieldName(window) == name;
}

// Written with the keyboard alone: the caret starts in To, Tab moves through
// the fields and out of the body, Ctrl+Enter sends, Undo reopens the message
// with the caret in the body, Escape keeps exactly one draft however often
// the message is closed, and Discard deletes it.
TEST_F(ComposerUiTest, WritesSendsUndoesAndClosesWithTheKeyboard)
{
    startApplication();
    openComposer();
    const QString subject = QStringLiteral("Keyboard ") + QString::number(QCoreApplication::applicationPid());
    // The focus is awaited, not set by a click, since this test has to prove that the composer
    // places the caret in To by itself.
    ASSERT_TRUE(waitFor([this] { return activeFieldName(window) == QStringLiteral("composerTo"); }))
        << "the focus starts on " << activeFieldName(window).toStdString();
    typeText(window, QStringLiteral("ann@example.test"));
    ASSERT_TRUE(tabTo(window, QStringLiteral("composerSubject")));
    typeText(window, subject);
    QTest::keyClick(window, Qt::Key_Tab);
    ASSERT_EQ(activeFieldName(window), QStringLiteral("composerBody"));
    typeText(window, QStringLiteral("See you"));
    QTest::keyClick(window, Qt::Key_Tab);
    // Tab must leave the body rather than insert a tab character; the body is compared with "See
    // you" below, so a stray character would show up there too.
    EXPECT_NE(activeFieldName(window), QStringLiteral("composerBody"));
    QTest::keyClick(window, Qt::Key_Backtab);
    EXPECT_EQ(activeFieldName(window), QStringLiteral("composerBody"));
    // Read from the sheet's model, which shows that the typed keys reached the state that gets
    // sent and not just the visible fields.
    EXPECT_EQ(application->composer().sheet()->to(), QStringLiteral("ann@example.test"));
    EXPECT_EQ(application->composer().sheet()->subject(), subject);
    EXPECT_EQ(application->composer().sheet()->body(), QStringLiteral("See you"));

    QTest::keyClick(window, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([this] { return application->composer().sheet() == nullptr; })) << "Ctrl+Enter did not send";
    EXPECT_EQ(application->composer().sheet(), nullptr);
    ASSERT_EQ(drafts(vocabulary::draftStatus::outbox).size(), 1u);

    QQuickItem* undo = findItem(window, QStringLiteral("noticeAction"));
    ASSERT_TRUE(waitFor([undo] { return undo && undo->isVisible() && undo->opacity() > 0.9; }));
    click(window, undo);
    ASSERT_TRUE(waitFor([this] { return application->composer().sheet() != nullptr; })) << "Undo did not reopen the message";
    EXPECT_EQ(application->composer().sheet()->subject(), subject);
    EXPECT_EQ(application->composer().sheet()->body(), QStringLiteral("See you"));
    // Typing in the loop below goes to whatever has the focus, so the caret must be back in the
    // body first.
    ASSERT_TRUE(waitFor([this] { return activeFieldName(window) == QStringLiteral("composerBody"); }));
    EXPECT_TRUE(drafts(vocabulary::draftStatus::outbox).empty());

    // Each round adds " more", closes the sheet and reopens the stored draft: "See you" becomes
    // "See you more", then "See you more more". The count stays at one both times, so closing a
    // reopened message updates its draft instead of adding another. The final text also shows that
    // the caret stands at the end of the body on reopening.
    for (int closing = 0; closing < 2; ++closing) {
        SCOPED_TRACE(closing);
        typeText(window, QStringLiteral(" more"));
        QTest::keyClick(window, Qt::Key_Escape);
        ASSERT_TRUE(waitFor([this] { return application->composer().sheet() == nullptr; })) << "Escape did not close";
        ASSERT_TRUE(waitFor([this] { return drafts(vocabulary::draftStatus::draft).size() == 1; }));
        // Reads the draft back from the store, so the next round builds on what was saved and not
        // on what the closed sheet held.
        application->composer().openDraft(drafts(vocabulary::draftStatus::draft)[0], {});
        ASSERT_TRUE(waitFor([this] { return activeFieldName(window) == QStringLiteral("composerBody"); }));
    }
    EXPECT_EQ(drafts(vocabulary::draftStatus::draft)[0].body, QStringLiteral("See you more more"));

    click(window, findItem(window, QStringLiteral("composerDiscard")));
    ASSERT_TRUE(waitFor([this] { return application->composer().sheet() == nullptr; }));
    // The sheet closing does not prove that the draft is gone, so its removal from the store is
    // awaited separately.
    ASSERT_TRUE(waitFor([this] { return drafts(vocabulary::draftStatus::draft).empty(); })) << "Discard kept the draft";
}

// The To field offers the people of the mail as one types, those written to
// first; a chosen one and a pasted list of named addresses go out each to
// its own address, the names in the header.
TEST_F(ComposerUiTest, CompletesAKnownCorrespondentAndSendsAPastedListOfNamedAddresses)
{
    startApplication();
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QString known = QStringLiteral("zoe.known-%1@example.test").arg(pid);
    const QString writtenTo = QStringLiteral("zoe.written-%1@example.test").arg(pid);
    auto store = runTask(application->container().messageStore());
    // This message is dated now and the one below forty days ago. Ordering by date alone would
    // offer its sender first, so the expected order can come about only if having written to
    // someone outweighs recency.
    runTask(store->upsertMessage(StoredMessage{.accountId = config.email,
                                               .remoteId = QStringLiteral("from-zoe"),
                                               .fromAddress = known,
                                               .fromDisplay = QStringLiteral("Zoe Known"),
                                               .sentAt = QDateTime::currentDateTime()}));
    runTask(store->upsertMessage(StoredMessage{.accountId = config.email,
                                               .remoteId = QStringLiteral("to-zoe"),
                                               .fromAddress = config.email,
                                               .sentAt = QDateTime::currentDateTime().addDays(-40),
                                               .to = {writtenTo}}));
    // The folder is set by remote id in a step of its own, after the message has been stored. Both
    // messages are in place before the composer opens.
    runTask(store->setFolder(config.email, QStringLiteral("to-zoe"), vocabulary::folder::sent));
    openComposer();
    const QString subject = QStringLiteral("Completed ") + pid;

    typeInto(window, QStringLiteral("composerTo"), QStringLiteral("zoe"));
    QQuickItem* first = nullptr;
    ASSERT_TRUE(waitFor([&] {
        first = findItem(window, QStringLiteral("suggestion:to:0"));
        return first && first->isVisible();
    })) << "no one was offered";
    // A correspondent without a known display name is offered as a bare address, one with a name
    // as "Name <address>".
    EXPECT_EQ(first->property("text").toString(), writtenTo);
    QQuickItem* second = findItem(window, QStringLiteral("suggestion:to:1"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->property("text").toString(), QStringLiteral("Zoe Known <%1>").arg(known));
    screenshot(*application, QStringLiteral("composer-completion"));
    // The first suggestion is already current, so one Down moves to the second and Return takes
    // that one. The text in To then ends with a comma and a space, ready for the next recipient,
    // which is where the paste below lands.
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(application->composer().sheet()->to(), QStringLiteral("Zoe Known <%1>, ").arg(known));

    const QString jane = QStringLiteral("jane-%1@x.example").arg(pid);
    const QString bob = QStringLiteral("bob-%1@y.example").arg(pid);
    QGuiApplication::clipboard()->setText(QStringLiteral("\"Doe, Jane\" <%1>, bob-%2@y.example").arg(jane, pid));
    QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
    typeInto(window, QStringLiteral("composerSubject"), subject);
    typeInto(window, QStringLiteral("composerBody"), QStringLiteral("Three of you."));
    click(window, findItem(window, QStringLiteral("composerSend")));
    ASSERT_TRUE(waitFor([this] { return application->composer().sheet() == nullptr; })) << "the send was not taken";

    // The outbox waits ten seconds before it sends; a loaded machine adds to that.
    const auto delivered = [&] { return test::sinkMessagesWith(*peers, subject.toUtf8()); };
    ASSERT_TRUE(waitFor([&] { return !delivered().empty(); }, 60s)) << "the SMTP server got no message";
    const test::SinkMessage message = delivered().front();
    // Bare addresses in the order they were entered: the completed one first, then the two pasted
    // ones. The display names are checked in the header below.
    EXPECT_EQ(message.to, (std::vector<QString>{known, jane, bob}));
    // A long header may be folded over several lines, each continued after a line break by spaces
    // or tabs. Joining them with one space lets a name and its address be found even if the fold
    // fell between them.
    const QByteArray unfolded = QString::fromUtf8(message.raw).replace(QRegularExpression("\r\n[ \t]+"), " ").toUtf8();
    EXPECT_TRUE(unfolded.contains("Zoe Known <" + known.toUtf8() + ">")) << unfolded.constData();
    EXPECT_TRUE(unfolded.contains("\"Doe, Jane\" <" + jane.toUtf8() + ">")) << unfolded.constData();
}

// The first item whose objectName starts with `prefix`.
QQuickItem* itemStartingWith(QQuickItem* parent, const QString& prefix)
{
    // Searches depth first: a child is tested before its own descendants, and those before the
    // next sibling. The parent itself is not tested, hidden items are not excluded, and `parent`
    // must not be null.
    for (QQuickItem* child : parent->childItems()) {
        if (child->objectName().startsWith(prefix))
            return child;
        if (QQuickItem* found = itemStartingWith(child, prefix))
            return found;
    }
    return nullptr;
}

// With two accounts, a reply from the reader goes out from the account that
// received the message, not from the first one.
TEST_F(ComposerUiTest, RepliesFromTheAccountThatReceivedTheMessage)
{
    // Has to be set before startApplication, which reads it both for the mail providers and for
    // registering the account.
    second = mailbox(QStringLiteral("composer-second-"));
    const QString subject = QStringLiteral("For the second ") + QString::number(QCoreApplication::applicationPid());
    // Header lines end in CRLF and an empty line separates them from the body, as the message
    // format requires. The process id in the Message-ID keeps it distinct between runs.
    const QByteArray raw = "From: Ann <ann@example.test>\r\nTo: " + second->email.toUtf8() + "\r\nSubject: " + subject.toUtf8()
                         + "\r\nMessage-ID: <second-" + QByteArray::number(QCoreApplication::applicationPid())
                         + "@example.test>\r\nDate: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toUtf8()
                         + "\r\n\r\nWhich address will answer?\r\n";
    ASSERT_TRUE(test::MailboxProbe(*second).append(raw)) << "the test Dovecot refused a message";
    startApplication();
    auto store = runTask(application->container().messageStore());
    runTask(store->saveSenderRule(second->email, SenderRule{.type = RuleType::domain,
                                                            .normalizedValue = QStringLiteral("example.test"),
                                                            .action = SenderAction::accept}));
    window->resize(1280, 800);
    runTask(application->container().mailController()->sync());

    // The message as the second account lists it.
    const QString rowPrefix = QStringLiteral("row:") + second->email + QLatin1Char('/');
    QQuickItem* row = nullptr;
    ASSERT_TRUE(waitFor([&] {
        // Searched again on each poll, since the row does not exist until the message has been
        // fetched and listed.
        row = itemStartingWith(window->contentItem(), rowPrefix);
        return row != nullptr;
    }, 60s)) << "the second account's message was not listed";
    click(window, row);
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* reply = findItem(window, QStringLiteral("replyShown"));
        return reply && reply->isVisible();
    }));
    QTest::qWait(400);  // the reader fades in
    click(window, findItem(window, QStringLiteral("replyShown")));
    ASSERT_TRUE(waitFor([this] {
        return application->composer().sheet() && application->composer().sheet()->canSend();
    }));
    // The account is checked in the sheet, in the visible From field and later in the delivered
    // message, so a mismatch between what is shown and what is sent would be caught.
    EXPECT_EQ(application->composer().sheet()->fromAccount(), second->email);
    QQuickItem* from = findItem(window, QStringLiteral("composerFrom"));
    ASSERT_NE(from, nullptr);
    EXPECT_TRUE(from->isVisible());
    EXPECT_EQ(from->property("currentText").toString(), second->email);
    QTest::qWait(500);  // the sheet slides in
    typeInto(window, QStringLiteral("composerBody"), QStringLiteral("Answered from the second account. "));
    click(window, findItem(window, QStringLiteral("composerSend")));
    ASSERT_TRUE(waitFor([this] { return application->composer().sheet() == nullptr; })) << "the send was not taken";

    // The outbox waits ten seconds before it sends; a loaded machine adds to that.
    const QString replySubject = QStringLiteral("Re: ") + subject;
    const auto delivered = [&] { return test::sinkMessagesWith(*peers, replySubject.toUtf8()); };
    ASSERT_TRUE(waitFor([&] { return !delivered().empty(); }, 60s)) << "the SMTP server got no reply";
    const test::SinkMessage reply = delivered().front();
    // The sender that the server recorded and the From header are separate values in SMTP and
    // could differ, so both are compared with the second account.
    EXPECT_EQ(reply.from, second->email);
    const MailMessage received = parseMimeMessage(reply.raw);
    EXPECT_EQ(received.fromAddress, second->email);
    EXPECT_EQ(received.to, std::vector<QString>{QStringLiteral("ann@example.test")});
}

// Signs in to the platform peer, while the AI service is a local server with a canned answer. This
// makes the suggestion and the credits predictable, yet the request and the stream still pass
// through the application's own client code.
TEST_F(ComposerUiTest, ImprovesTheWritingFromTheStreamAndTakesTheSuggestion)
{
    const QString platformBinary = qEnvironmentVariable("FENRO_TEST_PLATFORM_BIN");
    if (platformBinary.isEmpty())
        GTEST_SKIP() << "needs the platform peer of scripts/test";
    const QString password = QStringLiteral("correct horse battery");
    const QString email = test::addPlatformUser(platformBinary, qEnvironmentVariable("FENRO_TEST_PLATFORM_DB"), password);

    test::LocalHttpServer ai;
    ai.routes().Post("/v1/ai/rewrite", [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("text/event-stream", [](size_t, httplib::DataSink& sink) {
            // A blank line ends each event. The two deltas join to "See you at noon, Ann!",
            // splitting the sentence so that the test fails if a later piece replaces an earlier
            // one. The usage event's 2 becomes "2 credits used".
            const std::string events = "event: started\ndata: {\"request_id\":\"r1\"}\n\n"
                                       "event: delta\ndata: {\"text\":\"See you at noon, \"}\n\n"
                                       "event: delta\ndata: {\"text\":\"Ann!\"}\n\n"
                                       "event: usage\ndata: {\"credits_used\":2}\n\n"
                                       "event: completed\ndata: {}\n\n";
            sink.write(events.data(), events.size());
            // Marks the end of the chunked response; without it the server would call this
            // provider again and the events would repeat.
            sink.done();
            return true;
        });
    });
    ai.start();
    // The server is started first, so that its address can be passed to the application as it is
    // built.
    startApplication(ai.url());
    auto session = application->container().session();
    runTask(session->signIn(SessionController::deviceName, email, password));
    ASSERT_TRUE(session->isSignedIn()) << session->errorMessage().toStdString();

    openComposer();
    typeInto(window, QStringLiteral("composerBody"), QStringLiteral("see u at noon ann"));
    click(window, findItem(window, QStringLiteral("composerImprove")));
    QQuickItem* use = nullptr;
    ASSERT_TRUE(waitFor([&] {
        use = findItem(window, QStringLiteral("useSuggestion"));
        // Waits for the button to be enabled as well as visible, since a disabled button would
        // ignore the click below.
        return use && use->isVisible() && use->isEnabled();
    }));
    EXPECT_EQ(application->composer().sheet()->assistant()->suggestion(), QStringLiteral("See you at noon, Ann!"));
    EXPECT_EQ(application->composer().sheet()->assistant()->creditsUsedText(), QStringLiteral("2 credits used"));
    screenshot(*application, QStringLiteral("composer-suggestion"));

    click(window, use);
    // The suggestion replaces the whole body, leaving nothing of "see u at noon ann". The text
    // field is checked as well as the model, because the change starts in the model and has to
    // reach the screen.
    EXPECT_EQ(application->composer().sheet()->body(), QStringLiteral("See you at noon, Ann!"));
    QQuickItem* body = findItem(window, QStringLiteral("composerBody"));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->property("text").toString(), QStringLiteral("See you at noon, Ann!"));

    // Opened through the model instead of a click; this last part checks that the dialog appears
    // and saves its picture.
    application->composer().sheet()->assistant()->openNewActionDialog();
    ASSERT_TRUE(waitFor([this] {
        QQuickItem* dialogName = findItem(window, QStringLiteral("newActionName"));
        return dialogName && dialogName->isVisible();
    }));
    screenshot(*application, QStringLiteral("new-action-dialog"));
}

}  // namespace
}  // namespace fenro
