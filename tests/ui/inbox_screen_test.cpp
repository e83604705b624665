/*
 * Runs the application in a real window over an in-memory store and fake mail accounts, and checks
 * the inbox from connecting an account to the switch between wide and narrow layouts. One fixture
 * starts with no account and goes through the connect dialog; the one derived from it registers
 * two accounts before starting, so the inbox is there at once. Tests find items by object name,
 * act on them with mouse and key events, and poll until the interface has caught up. What went out
 * to the server is read from the fake provider's records.
 */
#include "fakes/fake_mail_accounts.h"
#include "fakes/fake_secure_storage.h"
#include "fakes/test_dns.h"
#include "mail/sync/in_memory_message_store.h"
#include "mail/controller/mail_controller.h"
#include "main/fenro_application.h"
#include "support/quick_items.h"
#include "support/run_task.h"

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace fenro {
namespace {

using test::findItem;
using test::runTask;

const QString me = QStringLiteral("ada@example.test");

// Waits, letting the event loop run, until `done` holds or a few seconds passed.
bool waitFor(const std::function<bool()>& done)
{
    // Returns as soon as the condition holds, and false after 5000 milliseconds. Conditions run
    // repeatedly while items are still being created, so they must test a looked-up item for null
    // before using it, unless it is known to exist.
    return QTest::qWaitFor(done, 5000);
}

// The application over an in-memory store and scripted providers.
class InboxScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        runTask(application.start());
        window = application.window();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    // The lambdas hold their own copies of the shared pointers, so the application and the fixture
    // work on the same store and accounts: what a test seeds is what the inbox shows, and what the
    // application sends can be read from accounts.
    static AppContainer::Builders builders(std::shared_ptr<InMemoryMessageStore> store,
                                           std::shared_ptr<test::FakeMailAccounts> accounts, const QString& dataFolder)
    {
        return {.secureStorage = [] { return std::make_shared<test::FakeSecureStorage>(); },
                .openDatabaseStore = [store](SecureStore&) -> QCoro::Task<std::shared_ptr<MessageStore>> {
                    co_return std::shared_ptr<MessageStore>(store);
                },
                .mailAccounts = [accounts](std::shared_ptr<SecureStore>) { return std::shared_ptr<MailAccounts>(accounts); },
                .serverDiscovery = [] { return test::offlineDiscovery(); },
                .dataFolder = dataFolder};
    }

    // Messages given the same threadId form one conversation with a single row; without one, a
    // message stands alone. The account need not be registered yet: the first test seeds its
    // messages before the dialog connects the address.
    StoredMessage seed(const QString& remoteId, int minutesAgo, std::optional<QString> threadId = std::nullopt)
    {
        StoredMessage message{
            .accountId = me,
            .remoteId = remoteId,
            .threadId = threadId,
            .fromAddress = QStringLiteral("grace@navy.test"),
            .fromDisplay = QStringLiteral("Grace Hopper"),
            .subject = QStringLiteral("Compilers ") + remoteId,
            .preview = QStringLiteral("A note about compilers, part ") + remoteId,
            .sentAt = QDateTime::currentDateTime().addSecs(-60 * minutesAgo),
            .screeningState = vocabulary::screening::accepted,
        };
        runTask(store->upsertMessage(message));
        return message;
    }

    // May return an item that exists but is hidden, which is why callers that need it on screen
    // also test isVisible().
    QQuickItem* item(const QString& name) { return findItem(window, name); }
    // Passes over items that are hidden, as a list's delegates put aside for reuse are.
    QQuickItem* shownItem(const QString& name) { return test::findShownItem(window, name); }

    QPoint centreOf(QQuickItem* target) const
    {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    }

    // A failed assertion leaves just this helper, not the calling test, which carries on with its
    // next line. The click goes to the item's centre in the window, so the item must already be in
    // view and not covered.
    void click(const QString& name, Qt::MouseButton button = Qt::LeftButton)
    {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        QTest::mouseClick(window, button, {}, centreOf(target));
    }

    void typeInto(const QString& name, const QString& text)
    {
        QQuickItem* field = item(name);
        ASSERT_NE(field, nullptr) << name.toStdString();
        field->forceActiveFocus();
        // Sends one key click per character to whatever has the focus, so the field is focused
        // first. toLatin1() turns a character outside Latin-1 into a null character, so texts
        // passed here must stay within that set.
        for (const QChar character : text)
            QTest::keyClick(window, character.toLatin1());
    }

    void connectThroughTheDialog()
    {
        ASSERT_TRUE(waitFor([&] { return item("connectImap") != nullptr; }));
        click("connectImap");
        ASSERT_TRUE(waitFor([&] { return item("imapEmail") && item("imapEmail")->isVisible(); }));
        typeInto("imapEmail", " Ada@Example.TEST ");
        click("imapManual");
        ASSERT_TRUE(waitFor([&] { return item("imapServer")->isVisible(); }));
        typeInto("imapServer", "imap.example.test");
        typeInto("imapPassword", "secret");
        // The connect button waits for the look-up the address started.
        ASSERT_TRUE(waitFor([&] { return item("imapConnect")->isEnabled(); }));
        click("imapConnect");
        ASSERT_TRUE(waitFor([&] { return item("desktopInbox") != nullptr; }));
    }

    // Saves one picture for each theme, such as "inbox-desktop-light.png" and
    // "inbox-desktop-dark.png". The images are not compared with anything; the checks are that the
    // theme switched and that a frame could be grabbed. The theme is set back to light at the end,
    // so the steps that follow start from a known look.
    void screenshot(const QString& name)
    {
        const QString folder = QStringLiteral(FENRO_SCREENSHOTS_DIR);
        QDir().mkpath(folder);
        for (const char* mode : {"light", "dark"}) {
            application.scope().theme()->setMode(QString::fromLatin1(mode));
            // Lets the colours settle after the theme change, so the picture does not catch them
            // half way.
            QTest::qWait(350);
            EXPECT_EQ(application.scope().theme()->dark(), QLatin1String(mode) == QLatin1String("dark"));
            const QImage frame = window->grabWindow();
            ASSERT_FALSE(frame.isNull());
            frame.save(folder + QLatin1Char('/') + name + QLatin1Char('-') + QLatin1String(mode) + ".png");
        }
        application.scope().theme()->setMode(QStringLiteral("light"));
    }

    // The application takes the store, the accounts and the folder's path while it is constructed,
    // so they must be declared before it. They also outlive it, since members are destroyed in
    // reverse order.
    std::shared_ptr<InMemoryMessageStore> store = std::make_shared<InMemoryMessageStore>();
    std::shared_ptr<test::FakeMailAccounts> accounts = std::make_shared<test::FakeMailAccounts>();
    QTemporaryDir dataFolder;
    FenroApplication application{builders(store, accounts, dataFolder.path())};
    QQuickWindow* window = nullptr;
};

TEST_F(InboxScreenTest, ConnectsReadsRepliesArchivesWithEAndUndoes)
{
    // Three messages share thread "t" and the fourth stands alone, so two rows are expected. The
    // conversation's row carries the id of its newest message, "3", sent 30 minutes ago.
    seed("1", 90, QStringLiteral("t"));
    seed("2", 60, QStringLiteral("t"));
    seed("3", 30, QStringLiteral("t"));
    seed("4", 10);
    window->resize(1300, 800);

    connectThroughTheDialog();
    auto controller = application.container().mailController();
    EXPECT_EQ(controller->state().accounts, std::vector<QString>{"ada@example.test"});
    ASSERT_TRUE(waitFor([&] { return item("row:" + me + "/3") != nullptr; }));
    screenshot(QStringLiteral("inbox-desktop"));

    // Select the conversation: the reader shows its three sections, newest open.
    click("row:" + me + "/3");
    ASSERT_TRUE(waitFor([&] { return item("section:" + me + "/1") != nullptr; }));
    QTest::qWait(300);  // the reader fades in
    QQuickItem* oldest = item("section:" + me + "/1");
    QQuickItem* oldestBody = findItem(oldest, "sectionBody");
    ASSERT_NE(oldestBody, nullptr);
    EXPECT_FALSE(oldestBody->isVisible());
    QQuickItem* header = findItem(oldest, "sectionHeader");
    // Aims 60 pixels from the header's left edge instead of using click(), which would look the
    // name up from the window and could find another section's header.
    QTest::mouseClick(window, Qt::LeftButton, {}, header->mapToScene(QPointF(60, header->height() / 2)).toPoint());
    ASSERT_TRUE(waitFor([&] { return oldest->property("expanded").toBool(); }));
    ASSERT_TRUE(waitFor([&] { return oldestBody->isVisible(); }));
    EXPECT_EQ(oldestBody->property("text").toString(), "A note about compilers, part 1");
    screenshot(QStringLiteral("reader-desktop"));

    // Reply from the quick-reply bar.
    typeInto("quickReplyField", "Thanks, Grace");
    click("quickReplySend");
    ASSERT_TRUE(waitFor([&] { return accounts->provider(me)->sent.size() == 1; }));
    EXPECT_EQ(accounts->provider(me)->sent[0].to, std::vector<QString>{"grace@navy.test"});
    ASSERT_TRUE(waitFor([&] { return item("noticeText") && item("noticeText")->property("text") == "Reply sent."; }));

    // Archive with E, then undo from the notice.
    item("desktopInbox")->forceActiveFocus();
    // The focus was moved off the quick-reply field just before, because there the key would be
    // typed as a letter instead of archiving.
    QTest::keyClick(window, Qt::Key_E);
    // The whole conversation goes, every message of it to the server's
    // archive; none of its earlier messages takes the row.
    ASSERT_TRUE(waitFor([&] { return item("greeting") && item("greeting")->isVisible(); }));
    // shownItem() is needed here: the list may keep the removed row's item hidden for reuse, and
    // item() could still find it.
    ASSERT_TRUE(waitFor([&] { return shownItem("row:" + me + "/3") == nullptr; }));
    ASSERT_TRUE(waitFor([&] { return item("noticeText")->property("text") == "Archived."; }));
    EXPECT_EQ(shownItem("row:" + me + "/2"), nullptr);
    EXPECT_EQ(shownItem("row:" + me + "/1"), nullptr);
    ASSERT_NE(shownItem("row:" + me + "/4"), nullptr);
    // The row stands for three messages, so three separate moves must reach the server; archiving
    // the newest alone would leave the others in the inbox.
    for (const char* id : {"1", "2", "3"})
        EXPECT_TRUE(accounts->provider(me)->calls.contains(QStringLiteral("move %1 ARCHIVE").arg(id))) << id;
    click("noticeAction");
    // Undo brings the conversation back as the single row named after its newest message, so "2"
    // must still have no row of its own.
    ASSERT_TRUE(waitFor([&] { return shownItem("row:" + me + "/3") != nullptr; }));
    EXPECT_EQ(shownItem("row:" + me + "/2"), nullptr);
}

// The inbox of two accounts registered before the application starts.
class ConnectedInboxTest : public InboxScreenTest {
protected:
    // Registration and seeding come before the base SetUp because that is what starts the
    // application. The second message is 60 * 30 = 1800 minutes old, or 30 hours, so it falls on
    // an earlier day than the first.
    void SetUp() override
    {
        runTask(store->registerAccount(me, vocabulary::providerType::imapSmtp));
        runTask(store->registerAccount(QStringLiteral("bob@example.test"), vocabulary::providerType::imapSmtp));
        seed("1", 30);
        seed("2", 60 * 30);
        InboxScreenTest::SetUp();
    }
};

TEST_F(ConnectedInboxTest, CompactLayoutOpensTheReaderAsAPage)
{
    window->resize(600, 800);
    ASSERT_TRUE(waitFor([&] { return item("compactInbox") != nullptr; }));
    ASSERT_TRUE(waitFor([&] { return item("row:" + me + "/1") != nullptr; }));
    EXPECT_EQ(item("compactTitle")->property("text").toString(), "All inboxes (2)");
    screenshot(QStringLiteral("inbox-compact"));

    click("row:" + me + "/1");
    ASSERT_TRUE(waitFor([&] { return item("readerPage") != nullptr; }));
    ASSERT_TRUE(waitFor([&] { return item("conversationHeading") &&
                                     item("conversationHeading")->property("text") == "Compilers 1"; }));
    // The page must have stopped moving, since the click position is worked out from where the
    // back button is at that moment.
    QTest::qWait(500);  // the page slides in
    click("readerBack");
    // Either outcome counts as closed: the page item may be destroyed or merely hidden.
    ASSERT_TRUE(waitFor([&] { return !item("readerPage") || !item("readerPage")->isVisible(); }));
}

TEST_F(ConnectedInboxTest, SwitchesLayoutAtSevenHundredTwentyPixelsOfPage)
{
    // Below 1000 the shell keeps no sidebar beside the page, so these widths
    // stay in the compact shell; measure what the shell takes there.
    window->resize(900, 800);
    ASSERT_TRUE(waitFor([&] { return item("inboxScreen") != nullptr && item("desktopInbox") != nullptr; }));
    QQuickItem* page = item("inboxScreen");
    ASSERT_TRUE(waitFor([&] { return static_cast<int>(page->width()) <= 900; }));
    // Make the page exactly 720 and then 719 wide, whatever the shell around it takes.
    const int shellExtra = window->width() - static_cast<int>(page->width());
    // The switch depends on the page's width, not the window's, so the measured difference is
    // added. If a 900 wide window leaves the page 840, the difference is 60, and windows of 780
    // and 779 give pages of 720 and 719. The first is the narrowest desktop layout, the second the
    // widest compact one.
    window->resize(720 + shellExtra, 800);
    ASSERT_TRUE(waitFor([&] { return item("desktopInbox") != nullptr; }));
    window->resize(719 + shellExtra, 800);
    ASSERT_TRUE(waitFor([&] { return item("compactInbox") != nullptr; }));
}

}  // namespace
}  // namespace fenro
