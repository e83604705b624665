/*
 * Drives the reader's mailing-list bar and its calendar-invitation card through real clicks and
 * checks what leaves the application as a result. Each test seeds the in-memory store, calls
 * start() to open the window on it, then clicks items by name and waits for the next item to
 * appear. The effects are read from doubles: the recording HTTPS server, the recording URL
 * launcher and the fake provider's list of calls and sent mail. The fixture and the application
 * hold the same store, provider and launcher through shared pointers, so a test sees exactly what
 * the application did.
 */
#include "fakes/fake_mail_accounts.h"
#include "fakes/fake_secure_storage.h"
#include "fakes/test_dns.h"
#include "mail/controller/mail_controller.h"
#include "mail/sync/in_memory_message_store.h"
#include "main/fenro_application.h"
#include "mime/calendar_invitation.h"
#include "support/fixtures.h"
#include "support/mail_peers.h"
#include "support/quick_items.h"
#include "support/recording_https_server.h"
#include "support/run_task.h"
#include "support/window_driver.h"
#include "ui/shell_fixture.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::runTask;

const QString me = QStringLiteral("ada@fenro.test");

// The reader of a list's message and of an invitation, clicked through in
// the application's window over an in-memory store and a scripted provider;
// the list's one-click request goes to an HTTPS server on 127.0.0.1.
class ListAndInvitationUiTest : public testing::Test {
protected:
    // Without the peers' CA file the HTTPS server could not be trusted, so the test is skipped
    // instead of failed. GTEST_SKIP returns from SetUp at once, which leaves the account
    // unregistered, and the test body does not run.
    void SetUp() override
    {
        peers_ = test::mailPeers();
        if (!peers_ || peers_->caFile.isEmpty())
            GTEST_SKIP() << "The test peers' authority is not there (start the tests with scripts/test).";
        test::trustPeersAuthority(*peers_);
        // The account is registered before start(), so the application already finds it in the
        // store when it opens.
        runTask(store->registerAccount(me, vocabulary::providerType::imapSmtp));
    }

    // Opens the window on what the test stored.
    void start()
    {
        // runTask() sees the start-up task through before the window is asked for; until then the
        // fixture's pointer is null.
        runTask(application.start());
        window = application.window();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->resize(1300, 860);
    }

    // Static because it runs while the fixture is still being constructed, in the initialiser of
    // the application member. It works from its parameters alone and so cannot touch a member that
    // does not exist yet.
    static AppContainer::Builders builders(std::shared_ptr<InMemoryMessageStore> store,
                                           std::shared_ptr<test::FakeMailAccounts> accounts,
                                           std::shared_ptr<test::RecordingUrlLauncher> launcher, const QString& dataFolder)
    {
        // The lambdas capture the shared pointers by value, so they stay valid for as long as the
        // container keeps them. The store and the accounts are handed out as the fixture's own
        // objects, cast to their interfaces, whereas secure storage is a new fake at each call.
        // Discovery is the offline one, which keeps these tests off real name servers.
        return {.secureStorage = [] { return std::make_shared<test::FakeSecureStorage>(); },
                .openDatabaseStore = [store](SecureStore&) -> QCoro::Task<std::shared_ptr<MessageStore>> {
                    co_return std::shared_ptr<MessageStore>(store);
                },
                .mailAccounts = [accounts](std::shared_ptr<SecureStore>) { return std::shared_ptr<MailAccounts>(accounts); },
                .serverDiscovery = [] { return test::offlineDiscovery(); },
                .dataFolder = dataFolder,
                .urlLauncher = launcher};
    }

    // Stores one message, ten minutes old, with its body, attachments and list headers in a single
    // synced record. Passing std::nullopt for the list gives a message without list headers. The
    // default screening state is accepted, which gives the message a row in the inbox; pending
    // puts its sender on the screening page instead.
    void seed(const QString& remoteId, const QString& subject, std::optional<MailingListHeaders> list,
              std::vector<MailAttachment> attachments = {}, QString screening = vocabulary::screening::accepted)
    {
        const StoredMessage message{.accountId = me,
                                    .remoteId = remoteId,
                                    .fromAddress = QStringLiteral("news@lists.fenro.test"),
                                    .fromDisplay = QStringLiteral("Weekly News"),
                                    .subject = subject,
                                    .preview = QStringLiteral("This week"),
                                    .sentAt = QDateTime::currentDateTime().addSecs(-600),
                                    .screeningState = std::move(screening)};
        runTask(store->storeSyncedMessages({SyncedMessage{.message = message,
                                                          .body = StoredBody{.plainText = QStringLiteral("This week.")},
                                                          .attachments = std::move(attachments),
                                                          .mailingList = std::move(list)}}));
    }

    // Answers null when no such item is on show, which the tests also use to check that a button
    // has gone.
    QQuickItem* shown(const QString& name) const { return driver.shown(name); }
    bool waitForShown(const QString& name) const { return driver.waitForShown(name); }
    void click(const QString& name) const { driver.click(name); }
    QString textOf(const QString& name) const { return driver.textOf(name); }
    void screenshot(const QString& name) const { driver.screenshot(name); }

    std::optional<test::MailPeers> peers_;
    std::shared_ptr<InMemoryMessageStore> store = std::make_shared<InMemoryMessageStore>();
    std::shared_ptr<test::FakeMailAccounts> accounts = std::make_shared<test::FakeMailAccounts>();
    QTemporaryDir dataFolder;
    std::shared_ptr<test::RecordingUrlLauncher> launcher = std::make_shared<test::RecordingUrlLauncher>();
    // Must stay below the store, accounts, data folder and launcher, because members are
    // initialised in the order of declaration and builders() reads all four. Destruction runs the
    // other way round, so the application is gone before the temporary folder is deleted.
    FenroApplication application{builders(store, accounts, launcher, dataFolder.path())};
    test::WindowDriver driver{application};
    // Not owned here; set by start() and null before it.
    QQuickWindow* window = nullptr;
};

TEST_F(ListAndInvitationUiTest, OneClickOnUnsubscribeSendsTheOneRequestAndOffersWhatNext)
{
    // Created before the message is seeded, since the List-Unsubscribe value has to carry this
    // server's own URL.
    test::RecordingHttpsServer server(test::peersTlsFolder(*peers_));
    seed(QStringLiteral("1"), QStringLiteral("Weekly news"),
         MailingListHeaders{.listId = QStringLiteral("<weekly.lists.fenro.test>"),
                            .unsubscribe = "<" + server.url(QStringLiteral("/leave/7")).toString() + ">",
                            .unsubscribePost = QStringLiteral("List-Unsubscribe=One-Click")});
    start();
    ASSERT_TRUE(waitForShown("row:" + me + "/1"));
    click("row:" + me + "/1");
    ASSERT_TRUE(waitForShown("unsubscribeButton"));
    EXPECT_EQ(textOf("unsubscribeText"), "This message came through a mailing list.");
    // Opening the message asked nothing of the list's server.
    EXPECT_TRUE(server.requests().empty());

    // With both an HTTPS address and the one-click header present, the click sends the request
    // straight away, with no confirmation page in between.
    click("unsubscribeButton");
    ASSERT_TRUE(waitForShown("unsubscribeBlockSender"));
    // An ASSERT, because the next lines index the first request. No wait is needed: the follow-up
    // choices appear only once the request has been made.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].method, "POST");
    EXPECT_EQ(server.requests()[0].body, "List-Unsubscribe=One-Click");
    // The bar says so whether it still shows this click or the list as left.
    EXPECT_TRUE(textOf("unsubscribeText").startsWith("You left")) << textOf("unsubscribeText").toStdString();
    // With the button gone, a second click cannot repeat the request.
    EXPECT_EQ(shown("unsubscribeButton"), nullptr);
    screenshot(QStringLiteral("unsubscribe-bar"));

    click("unsubscribeArchiveMail");
    ASSERT_TRUE(QTest::qWaitFor([&] { return textOf("unsubscribeText").contains("archive"); }, 5000));
    // One message is stored from this sender, so archiving its mail makes one move. The request
    // count below stays at 1, as archiving is not another unsubscribe.
    EXPECT_EQ(accounts->provider(me)->callsOf("move").size(), 1);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(ListAndInvitationUiTest, AWebPageOpensOnlyAfterTheConfirmation)
{
    // There is no unsubscribePost value here, so the address counts as a web page for the user to
    // visit and not as a one-click target.
    seed(QStringLiteral("1"), QStringLiteral("Digest"),
         MailingListHeaders{.unsubscribe = QStringLiteral("<https://lists.fenro.test/manage?u=7>")});
    start();
    ASSERT_TRUE(waitForShown("row:" + me + "/1"));
    click("row:" + me + "/1");
    ASSERT_TRUE(waitForShown("unsubscribeButton"));
    click("unsubscribeButton");
    ASSERT_TRUE(waitForShown("unsubscribeOpenPage"));
    EXPECT_EQ(textOf("unsubscribePage"), "https://lists.fenro.test/manage?u=7");
    // Cancelling has to lead back to the button with nothing opened, so that the question can be
    // asked again.
    click("unsubscribeCancelPage");
    ASSERT_TRUE(waitForShown("unsubscribeButton"));
    EXPECT_TRUE(launcher->opened.empty());
    click("unsubscribeButton");
    ASSERT_TRUE(waitForShown("unsubscribeOpenPage"));
    click("unsubscribeOpenPage");
    ASSERT_TRUE(waitForShown("unsubscribeBlockSender"));
    // Comparing the whole vector checks the count as well as the address: two clicks on the
    // button, one cancelled and one confirmed, give one opened page.
    EXPECT_EQ(launcher->opened, std::vector<QUrl>{QUrl("https://lists.fenro.test/manage?u=7")});
    EXPECT_TRUE(accounts->provider(me)->sent.empty());
}

TEST_F(ListAndInvitationUiTest, AScreeningCardOffersToLeaveTheListBeforeDeciding)
{
    test::RecordingHttpsServer server(test::peersTlsFolder(*peers_));
    // The empty braces stand for no attachments; they are needed to reach the screening argument,
    // which comes last.
    seed(QStringLiteral("3"), QStringLiteral("Promotions"),
         MailingListHeaders{.unsubscribe = "<" + server.url(QStringLiteral("/out")).toString() + ">",
                            .unsubscribePost = QStringLiteral("List-Unsubscribe=One-Click")},
         {}, vocabulary::screening::pending);
    start();
    application.router().go(QStringLiteral("/screening"));
    ASSERT_TRUE(waitForShown("senderCard:news@lists.fenro.test"));
    QQuickItem* card = shown("senderCard:news@lists.fenro.test");
    // Searches inside the card, not the whole window, so a button shown elsewhere would not
    // satisfy the check.
    ASSERT_TRUE(QTest::qWaitFor([&] { return test::findShownItem(card, "unsubscribeButton") != nullptr; }, 5000));
    EXPECT_TRUE(server.requests().empty());
    click("unsubscribeButton");
    // Nothing on the page is waited for here, so the test polls the server until the request
    // arrives before reading its body.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, 5000));
    EXPECT_EQ(server.requests()[0].body, "List-Unsubscribe=One-Click");
}

TEST_F(ListAndInvitationUiTest, AnInvitationShowsItsEventAndAcceptGoesToTheOrganiser)
{
    // The key joins the ids seeded below, message 2 and attachment 2. The stored record holds only
    // the attachment's name, type and size, so the calendar text itself has to come from the
    // provider.
    accounts->provider(me)->attachments.insert(QStringLiteral("2/2"),
                                               test::fixture(QStringLiteral("calendar/google_request.ics")));
    seed(QStringLiteral("2"), QStringLiteral("Invitation: Planning"), std::nullopt,
         {MailAttachment{.id = "2", .filename = "invite.ics", .mimeType = "text/calendar", .size = 1800}});
    start();
    ASSERT_TRUE(waitForShown("row:" + me + "/2"));
    click("row:" + me + "/2");
    ASSERT_TRUE(waitForShown("eventAccept"));
    EXPECT_EQ(textOf("eventTitle"), "Planning");
    EXPECT_EQ(textOf("eventLocation"), "Room 4, Building B");
    EXPECT_EQ(textOf("eventOrganiser"), "Organiser: Grace Hopper <grace@calendar.example>");
    EXPECT_FALSE(textOf("eventWhen").isEmpty());
    screenshot(QStringLiteral("event-card"));

    QQuickItem* note = shown("eventComment");
    ASSERT_NE(note, nullptr);
    // Key events go to the item with active focus, so the comment field must have it before the
    // first key is sent.
    note->forceActiveFocus();
    for (const char key : std::string("See you"))
        QTest::keyClick(window, key);
    click("eventAccept");
    ASSERT_TRUE(waitForShown("eventAnswered"));
    EXPECT_EQ(textOf("eventAnswered"), "You accepted. The organiser has your answer.");
    const auto& sent = accounts->provider(me)->sent;
    ASSERT_EQ(sent.size(), 1u);
    // The answer is addressed to the organiser named in the calendar file, not to the sender of
    // the seeded message.
    EXPECT_EQ(sent[0].to, std::vector<QString>{"grace@calendar.example"});
    ASSERT_TRUE(sent[0].calendar);
    // Reading the reply back with the application's own parser checks its meaning without
    // depending on line order or folding in the text.
    const auto reply = parseCalendarInvitation(sent[0].calendar->ics);
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->attendees.size(), 1u);
    EXPECT_EQ(reply->attendees[0].participation, Participation::accepted);
    EXPECT_EQ(shown("eventAccept"), nullptr);
}

}  // namespace
}  // namespace fenro
