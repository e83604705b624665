/*
 * Loads a small QML window from a string, with the shared visual pieces in a column and a context
 * menu, and checks their size, placement and input handling without the full application frame.
 * The window records what the menu reports in two properties, chosenValue and wasDismissed, which
 * the tests read back after sending real mouse and key events. The last test leaves the menu aside
 * and checks how the application scope reports a message store kept in memory.
 */
#include "ui/app/app_scope.h"
#include "main/app_container.h"
#include "support/quick_items.h"
#include "support/run_task.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::findItem;

// Every shared piece in one window, and a context menu to drive.
const char* gallery = R"(
import QtQuick
import Fenro

Window {
    width: 1000; height: 700; visible: true
    color: Theme.background

    property string chosenValue: ""
    property bool wasDismissed: false

    Column {
        spacing: 8
        FenroPanel { objectName: "panel"; raised: true; padding: 8; Text { text: "In a panel" } }
        FenroBackground { width: 40; height: 20 }
        KeyCap { objectName: "keyCap"; text: "Shift" }
        GradientAvatar { objectName: "avatar"; seed: "ada@example.com"; initials: "A"; diameter: 34 }
        RecedingBar { objectName: "recedingBar"; Text { text: "Reply" } }
        Icon { objectName: "icon"; name: "edit"; size: 18 }
    }

    Item { objectName: "opener"; width: 10; height: 10; focus: true }

    function openMenu(x, y) {
        menu.openAt(x, y, [
            {value: "archive", label: "Archive", icon: "archive", keys: ["E"]},
            {value: "", label: "", divider: true},
            {value: "read", label: "Mark as read", icon: "drafts", keys: ["Shift", "R"]},
        ])
    }

    FenroContextMenu {
        id: menu
        objectName: "menu"
        onChosen: value => chosenValue = value
        onDismissed: wasDismissed = true
    }
}
)";

class SharedPiecesTest : public testing::Test {
protected:
    void SetUp() override
    {
        AppScope::install(&scope);
        // The import path has to be set before loadData, which resolves the imports while it
        // builds the scene. If the QML has an error, no root object is created and the next
        // assertion stops the test.
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.loadData(gallery);
        ASSERT_FALSE(engine.rootObjects().isEmpty());
        window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    void openMenu(double x, double y)
    {
        // Parameters of a QML function without declared types are passed as QVariant, so the
        // numbers are wrapped to match its signature.
        QMetaObject::invokeMethod(window, "openMenu", Q_ARG(QVariant, x), Q_ARG(QVariant, y));
        QTest::qWait(200);
    }

    // The order of the members matters: they are destroyed in reverse, so the engine and its
    // window go before the scope they use, and the scope before the container and router it was
    // built from.
    AppContainer container;
    AppRouter router;
    AppScope scope{container, router};
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;
};

TEST_F(SharedPiecesTest, DrawsEveryPieceWithSize)
{
    for (const char* name : {"panel", "keyCap", "avatar", "recedingBar", "icon"}) {
        QQuickItem* item = findItem(window, QString::fromLatin1(name));
        ASSERT_NE(item, nullptr) << name;
        EXPECT_GT(item->width(), 0) << name;
        EXPECT_GT(item->height(), 0) << name;
    }
    // Nothing has touched the bar yet, so this is its opacity at rest.
    EXPECT_DOUBLE_EQ(findItem(window, "recedingBar")->opacity(), 0.35);
}

TEST_F(SharedPiecesTest, MenuOpensInsideTheWindowAndAnswersTheChosenValue)
{
    // At 990 just 10 pixels remain to the right edge of the 1000 wide window, so the menu moves
    // left to 740. There is room below 100, so y stays as asked.
    openMenu(990, 100);
    QObject* menu = engine.rootObjects().first()->findChild<QObject*>(QStringLiteral("menu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->property("visible").toBool());
    EXPECT_DOUBLE_EQ(menu->property("x").toDouble(), 1000 - 248 - 12);
    EXPECT_DOUBLE_EQ(menu->property("y").toDouble(), 100);

    QQuickItem* entry = findItem(window, "menuEntry:read");
    ASSERT_NE(entry, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, entry->mapToScene(QPointF(20, 10)).toPoint());
    EXPECT_EQ(window->property("chosenValue").toString(), "read");
    // Choosing an entry closes the menu too, but that must not be reported as a dismissal.
    EXPECT_FALSE(window->property("wasDismissed").toBool());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 1000));
}

TEST_F(SharedPiecesTest, MenuClickedOutsideIsDismissedWithoutAValue)
{
    // Opened downwards from 650, a menu 93 high would end at 743, below the window's 700, so it
    // opens upwards and starts at 557.
    openMenu(100, 650);
    QObject* menu = engine.rootObjects().first()->findChild<QObject*>(QStringLiteral("menu"));
    // Two entries and a separator: 2 * 34 + 9 + 16 = 93 high, so it ends at the pointer.
    EXPECT_DOUBLE_EQ(menu->property("height").toDouble(), 93);
    EXPECT_DOUBLE_EQ(menu->property("y").toDouble(), 650 - 93);

    // This point is far above the menu, which spans 557 to 650 vertically.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(900, 40));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->property("wasDismissed").toBool(); }, 1000));
    EXPECT_EQ(window->property("chosenValue").toString(), "");
}

TEST_F(SharedPiecesTest, MenuIsDrivenByKeysAndGivesFocusBack)
{
    QQuickItem* opener = findItem(window, "opener");
    // The opener takes the focus first, so that there is a known item for the menu to give it back
    // to.
    opener->forceActiveFocus();
    openMenu(100, 100);
    QObject* menu = engine.rootObjects().first()->findChild<QObject*>(QStringLiteral("menu"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 1000));
    EXPECT_TRUE(findItem(window, "menuEntry:archive")->hasActiveFocus());

    // Down passes over the separator; End and Home stop at the ends.
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_TRUE(findItem(window, "menuEntry:read")->hasActiveFocus());
    // A second Down on the last entry stays there: the selection does not wrap round to the first.
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_TRUE(findItem(window, "menuEntry:read")->hasActiveFocus());
    QTest::keyClick(window, Qt::Key_Home);
    EXPECT_TRUE(findItem(window, "menuEntry:archive")->hasActiveFocus());
    // Home has just moved to the first entry, so End has to reach the last one for Return to
    // choose "read".
    QTest::keyClick(window, Qt::Key_End);
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(window->property("chosenValue").toString(), "read");
    EXPECT_FALSE(menu->property("visible").toBool());
    EXPECT_TRUE(QTest::qWaitFor([&] { return opener->hasActiveFocus(); }, 1000));

    // Escape dismisses it, and focus goes back again.
    openMenu(100, 100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 1000));
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->property("wasDismissed").toBool(); }, 1000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return opener->hasActiveFocus(); }, 1000));
}

TEST_F(SharedPiecesTest, AppTellsWhenMailLivesOnlyInMemory)
{
    // This container has no database store: its first read falls back to memory.
    QSignalSpy changed(&scope, &AppScope::memoryOnlyChanged);
    EXPECT_FALSE(scope.memoryOnly());
    // The flag and the signal are checked right after this call, so both must have changed by the
    // time the read is done.
    test::runTask(container.messageStore());
    EXPECT_TRUE(scope.memoryOnly());
    EXPECT_EQ(changed.count(), 1);
}

}  // namespace
}  // namespace fenro
