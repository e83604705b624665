/*
 * Starts the real application over an in-memory store and fake accounts, then drives its desktop
 * inbox with synthetic mouse and key events. The fixture fills the store before starting the
 * application and hands over once rows are on screen. Input enters through the window; results are
 * read back from three places: properties of the Quick items, the mail controller's state, and the
 * store itself. Since effects arrive through the event loop, changes are polled with waitFor,
 * while fixed waits give an unwanted effect time to show before a test asserts that it did not
 * happen.
 */
#include "fakes/fake_mail_accounts.h"
#include "fakes/fake_secure_storage.h"
#include "mail/sync/in_memory_message_store.h"
#include "mail/controller/mail_controller.h"
#include "ui/inbox/selected_message.h"
#include "main/fenro_application.h"
#include "quick_actions.h"
#include "support/quick_items.h"
#include "support/run_task.h"

#include <QQuickItem>
#include <algorithm>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::findItem;
using test::findShownItem;
using test::runTask;
using test::waitFor;

const QString me = QStringLiteral("ada@example.test");

// The desktop inbox of one account holding `rowCount` unread conversations,
// "0" the newest; driven with the pointer and the keyboard as a person would.
class InboxKeyboardTest : public testing::Test {
protected:
    static constexpr int rowCount = 12;

    // The account and its messages go into the store before start(), so the application comes up
    // with a filled inbox and no connecting step. Waiting for row "3" ensures that the list has
    // built its first rows, which the tests fetch and click without further waiting.
    void SetUp() override
    {
        runTask(store->registerAccount(me, vocabulary::providerType::imapSmtp));
        for (int i = 0; i < rowCount; ++i)
            seed(QString::number(i), i);
        runTask(application.start());
        window = application.window();
        ASSERT_NE(window, nullptr);
        window->resize(1300, 800);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(waitFor([&] { return shownItem(rowName("3")) != nullptr; }));
        QTest::qWait(200);  // the list settles
    }

    // A larger minutesAgo means an older message: SetUp passes i for both arguments, so "0" is
    // sent now and "11" is 660 seconds old. That makes the ids run down the list in order, which
    // the tests rely on when they count key presses. The message is left unread.
    void seed(const QString& remoteId, int minutesAgo)
    {
        runTask(store->upsertMessage(StoredMessage{
            .accountId = me,
            .remoteId = remoteId,
            .fromAddress = QStringLiteral("grace@navy.test"),
            .fromDisplay = QStringLiteral("Grace Hopper"),
            .subject = QStringLiteral("Compilers ") + remoteId,
            .preview = QStringLiteral("A note, part ") + remoteId,
            .sentAt = QDateTime::currentDateTime().addSecs(-60 * minutesAgo),
            .screeningState = vocabulary::screening::accepted,
        }));
    }

    static QString rowName(const QString& remoteId) { return QStringLiteral("row:") + me + QLatin1Char('/') + remoteId; }

    QQuickItem* shownItem(const QString& name) { return findShownItem(window, name); }

    // Asks the store directly instead of the controller's state, so a test sees what was really
    // written. The result is empty when the store has no such message.
    std::optional<StoredMessage> stored(const QString& remoteId)
    {
        return runTask(store->findMessage(me, remoteId));
    }

    MailController& mail() { return *application.container().mailController(); }

    // Looks the message up in the controller's state, so it follows what the interface works from.
    // The answer is false both for a message that has left the inbox and for one the state no
    // longer holds.
    bool inInbox(const QString& remoteId)
    {
        for (const StoredMessage& message : mail().state().messages.all()) {
            if (message.remoteId == remoteId)
                return MailState::isInInbox(message);
        }
        return false;
    }

    QString currentKey() { return findItem(window, "messageList")->property("currentKey").toString(); }

    // The remote id of the shown row under `scenePoint`, or "".
    QString rowAt(QPointF scenePoint)
    {
        // Rows the list has not built or keeps hidden come back null and are passed over. The
        // point is mapped into the row's own coordinates, since contains() works in those.
        for (int i = 0; i < rowCount; ++i) {
            QQuickItem* row = shownItem(rowName(QString::number(i)));
            if (row && row->contains(row->mapFromScene(scenePoint)))
                return QString::number(i);
        }
        return {};
    }

    QPointF centreOf(QQuickItem* item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)); }

    // Every row has a menu of its own: whether any popup of that name is open.
    static bool anyOpened(QQuickItem* holder, const QString& name)
    {
        // A popup is a QObject but not a visual item, so it appears among children() and never
        // among childItems(). The two trees are therefore used for different things: the QObject
        // children are searched for the popup, and the visual children carry the recursion down to
        // the other rows.
        for (QObject* child : holder->children()) {
            if (!child->isQuickItemType() && child->objectName() == name && child->property("opened").toBool())
                return true;
        }
        const auto children = holder->childItems();
        return std::ranges::any_of(children, [&](QQuickItem* child) { return anyOpened(child, name); });
    }

    bool menuOpened() { return anyOpened(window->contentItem(), QStringLiteral("messageMenu")); }

    // Types `keys` one by one, as characters.
    void type(const char* keys)
    {
        // No modifier is passed, not even for "J" or "?". What sets "J" apart from "j" is the
        // character the key event carries.
        for (const char* key = keys; *key != '\0'; ++key)
            QTest::keyClick(window, *key);
    }

    bool rowHasFocus(const QString& remoteId)
    {
        QQuickItem* row = shownItem(rowName(remoteId));
        return row && row->hasActiveFocus();
    }

    // Whether the row is shown whole inside the list's viewport.
    bool rowInView(const QString& remoteId)
    {
        QQuickItem* list = findItem(window, "messageList");
        QQuickItem* row = shownItem(rowName(remoteId));
        if (!row)
            return false;
        // The row's box is taken into the list's coordinates, where the viewport runs from 0 to
        // the list's height. One pixel of slack at either edge absorbs fractional positions: in a
        // list 600 high, a bottom edge at 600.6 passes and one at 602 fails.
        const QRectF box = row->mapRectToItem(list, QRectF(0, 0, row->width(), row->height()));
        return box.top() >= -1 && box.bottom() <= list->height() + 1;
    }

    // Member order matters here. The application's builders capture this and use the store and
    // accounts, and dataFolder.path() is read while the application is constructed, so these three
    // must be declared first. Destruction runs in reverse, so the application is gone before its
    // folder is removed.
    std::shared_ptr<InMemoryMessageStore> store = std::make_shared<InMemoryMessageStore>();
    std::shared_ptr<test::FakeMailAccounts> accounts = std::make_shared<test::FakeMailAccounts>();
    QTemporaryDir dataFolder;
    FenroApplication application{AppContainer::Builders{
        .secureStorage = [] { return std::make_shared<test::FakeSecureStorage>(); },
        .openDatabaseStore = [this](SecureStore&) -> QCoro::Task<std::shared_ptr<MessageStore>> {
            // Hands out the fixture's own store instead of opening a database, so seed() and
            // stored() work on the very object the application uses.
            co_return std::shared_ptr<MessageStore>(store);
        },
        .mailAccounts = [this](std::shared_ptr<SecureStore>) { return std::shared_ptr<MailAccounts>(accounts); },
        .dataFolder = dataFolder.path()}};
    QQuickWindow* window = nullptr;
};

TEST_F(InboxKeyboardTest, AClickOnAMenuEntryLeavesTheRowBeneathItAlone)
{
    QQuickItem* first = shownItem(rowName("0"));
    const QPoint pointer = first->mapToScene(QPointF(80, first->height() / 2)).toPoint();
    QTest::mouseClick(window, Qt::RightButton, {}, pointer);
    ASSERT_TRUE(waitFor([&] { return menuOpened(); }));

    // The menu opens at the pointer.
    QObject* menu = test::popup(window, "messageMenu");
    EXPECT_NEAR(menu->property("x").toDouble(), pointer.x(), 1);
    EXPECT_NEAR(menu->property("y").toDouble(), pointer.y(), 1);

    // The entry must lie over a row other than "0", or the test would prove nothing: there would
    // be no row beneath to be opened by mistake. The two assertions on beneath stop the test if
    // the menu's layout no longer gives that overlap.
    QQuickItem* spam = findShownItem(window, "menuEntry:spam");
    ASSERT_NE(spam, nullptr);
    const QString beneath = rowAt(centreOf(spam));
    ASSERT_FALSE(beneath.isEmpty());
    ASSERT_NE(beneath, "0");

    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(spam).toPoint());
    ASSERT_TRUE(waitFor([&] { return !inInbox("0"); }));
    // A click that fell through to the row could take effect a little later, so the test waits
    // before checking. Seeded messages are unread, so isRead still being false, together with an
    // empty selection, shows that the row was not opened.
    QTest::qWait(300);
    EXPECT_FALSE(stored(beneath)->isRead);
    EXPECT_FALSE(application.container().selectedMessage()->message().has_value());
}

TEST_F(InboxKeyboardTest, KeysMoveTheCurrentRowAndKeepWorkingAfterTheMenuAndTheSnoozeDialog)
{
    test::clickItem(window, shownItem(rowName("0")));
    ASSERT_TRUE(waitFor([&] { return rowHasFocus("0"); }));

    // j ten times: the list scrolls along and the row under the keyboard holds the focus.
    type("jjjjjjjjjj");
    // Ten steps from "0" lead to "10", one short of the last row, "11". That leaves a row below
    // for the archive step and, being far down, makes the list scroll.
    ASSERT_TRUE(waitFor([&] { return rowHasFocus("10"); }));
    EXPECT_EQ(currentKey(), me + "/10");
    EXPECT_TRUE(waitFor([&] { return rowInView("10"); }));
    type("k");
    ASSERT_TRUE(waitFor([&] { return rowHasFocus("9"); }));

    // Shift+F10 opens the menu on the current row; Escape gives the focus back.
    QTest::keyClick(window, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(waitFor([&] { return menuOpened(); }));
    EXPECT_TRUE(findShownItem(window, "menuEntry:open")->hasActiveFocus());
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !menuOpened(); }));
    EXPECT_TRUE(rowHasFocus("9"));

    // The Menu key, End, Up and Enter choose "Snooze"; Escape leaves the dialog.
    QTest::keyClick(window, Qt::Key_Menu);
    ASSERT_TRUE(waitFor([&] { return menuOpened(); }));
    // End goes to the last entry and Up to the one before it, so this also pins "Snooze" as the
    // last but one entry of the menu.
    QTest::keyClick(window, Qt::Key_End);
    QTest::keyClick(window, Qt::Key_Up);
    EXPECT_TRUE(findShownItem(window, "menuEntry:snooze")->hasActiveFocus());
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return test::popupOpened(window, "snoozePicker"); }));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !test::popupVisible(window, "snoozePicker"); }));
    EXPECT_TRUE(waitFor([&] { return rowHasFocus("9"); }));

    // e archives the current conversation and the next one becomes current.
    type("e");
    ASSERT_TRUE(waitFor([&] { return !inInbox("9"); }));
    ASSERT_TRUE(waitFor([&] { return currentKey() == me + "/10"; }));
    EXPECT_TRUE(waitFor([&] { return rowHasFocus("10"); }));

    // ? shows every key; closing the sheet leaves the keys working.
    type("?");
    ASSERT_TRUE(waitFor([&] { return test::popupOpened(window, "shortcutSheet"); }));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !test::popupVisible(window, "shortcutSheet"); }));
    // The current row is "10" and "9" has been archived, so one step up lands on "8". This checks
    // both that the keys work again and that the archived row is no longer a stop.
    type("k");
    EXPECT_TRUE(waitFor([&] { return currentKey() == me + "/8"; }));
}

TEST_F(InboxKeyboardTest, ShiftClickAndShiftJCheckRowsForOneBulkArchive)
{
    test::clickItem(window, shownItem(rowName("1")));
    QQuickItem* fourth = shownItem(rowName("3"));
    // The plain click on "1" sets the start of the range and the Shift+click on "3" its end, which
    // checks 1, 2 and 3 and makes "3" current. "J" then moves to "4" and adds it, giving the four
    // keys expected below.
    QTest::mouseClick(window, Qt::LeftButton, Qt::ShiftModifier, centreOf(fourth).toPoint());
    ASSERT_TRUE(waitFor([&] { return currentKey() == me + "/3"; }));
    type("J");
    // Read straight after the key press without waiting, so the list must update its checked rows
    // while it handles the key.
    const QStringList checked = findItem(window, "messageList")->property("checkedKeys").toStringList();
    EXPECT_EQ(checked, QStringList({me + "/1", me + "/2", me + "/3", me + "/4"}));

    type("e");
    ASSERT_TRUE(waitFor([&] { return !inInbox("1") && !inInbox("2") && !inInbox("3") && !inInbox("4"); }));
    // The neighbours on both sides of the range must stay, which catches an archive that reaches
    // one row too far.
    EXPECT_TRUE(inInbox("0"));
    EXPECT_TRUE(inInbox("5"));
    ASSERT_TRUE(waitFor([&] { return findItem(window, "noticeText")->property("text") == "4 conversations archived."; }));
}

TEST_F(InboxKeyboardTest, ThePaletteRunsACommandOnTheCurrentRowAndGivesTheKeysBack)
{
    test::clickItem(window, shownItem(rowName("2")));
    ASSERT_TRUE(waitFor([&] { return currentKey() == me + "/2"; }));
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return test::popupOpened(window, "commandPalette"); }));
    // These letters have to land in the palette's search field and not act as list shortcuts. The
    // best match is entry 0, which Return then runs.
    type("arch");
    ASSERT_TRUE(waitFor([&] { return findShownItem(window, "paletteCommand:0") != nullptr; }));
    EXPECT_EQ(findShownItem(window, "paletteCommand:0")->property("text").toString(), "Archive");
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !inInbox("2"); }));
    ASSERT_TRUE(waitFor([&] { return !test::popupVisible(window, "commandPalette"); }));
    // Archiving "2" makes "3" current, and "j" moves on to "4". The palette must have closed
    // first, or the letter would be typed into it.
    ASSERT_TRUE(waitFor([&] { return currentKey() == me + "/3"; }));
    type("j");
    EXPECT_TRUE(waitFor([&] { return currentKey() == me + "/4"; }));
}

TEST_F(InboxKeyboardTest, TheSettingTurnsSingleKeysOffButLeavesTheArrows)
{
    ASSERT_TRUE(application.router().go(QStringLiteral("/settings")));
    ASSERT_TRUE(waitFor([&] { return findShownItem(window, "singleKeyShortcuts") != nullptr; }));
    QQuickItem* toggle = findShownItem(window, "singleKeyShortcuts");
    QQuickItem* scroll = findItem(window, "settingsScroll");
    // The card sits low on the page: bring it into view.
    scroll->setProperty("contentY", toggle->mapToItem(scroll->property("contentItem").value<QQuickItem*>(), QPointF()).y() - 100);
    // The scroll position was set to the toggle's offset in the page less 100, so an offset of 900
    // gives 800 and the toggle sits 100 pixels below the top. A mouse click goes to a window
    // position, so the toggle has to be inside the view before it is clicked.
    QTest::qWait(100);
    test::clickItem(window, toggle);
    ASSERT_TRUE(waitFor([&] { return !application.scope().singleKeyShortcuts(); }));

    ASSERT_TRUE(application.router().go(QStringLiteral("/inbox")));
    ASSERT_TRUE(waitFor([&] { return shownItem(rowName("0")) != nullptr; }));
    test::clickItem(window, shownItem(rowName("0")));
    ASSERT_TRUE(waitFor([&] { return rowHasFocus("0"); }));
    // With single keys on, "j" would move to "1" and "e" would archive a row. Nothing is expected
    // to change, so there is no condition to poll and a fixed wait stands in for one.
    type("je");
    QTest::qWait(200);
    EXPECT_EQ(currentKey(), me + "/0");
    EXPECT_TRUE(inInbox("0"));
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_TRUE(waitFor([&] { return currentKey() == me + "/1"; }));
}

}  // namespace
}  // namespace fenro
