#include "ui/shell_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace fenro {
namespace {

using test::findItem;

// Message rows that exist as items below `parent`, shown or not.
int builtRows(const QQuickItem* parent)
{
    int rows = 0;
    for (const QQuickItem* child : parent->childItems())
        rows += (child->objectName().startsWith(QLatin1String("row:")) ? 1 : 0) + builtRows(child);
    return rows;
}

// A long inbox builds row items only for the part of the list in view, so
// the first frame costs the same for fifty conversations as for five.
TEST(InboxListRows, BuildsRowsForTheVisiblePartOfALongListOnly)
{
    test::ShellFixture fixture;
    constexpr int conversations = 50;
    fixture.restoreWith(test::ShellFixture::me, conversations, 0);
    QQuickWindow* window = fixture.start();
    ASSERT_NE(window, nullptr);
    window->resize(1300, 800);

    QQuickItem* list = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        list = findItem(window, QStringLiteral("messageList"));
        return list && list->property("count").toInt() > conversations;  // rows and day separators
    }));
    QTest::qWait(50);
    const int built = builtRows(list);
    EXPECT_GT(built, 0);
    EXPECT_LT(built, conversations / 2) << "rows outside the view were built";

    // Scrolling to the end builds the last rows, still not all of them.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    const QString last = QStringLiteral("row:") + test::ShellFixture::me + QStringLiteral("/%1").arg(conversations - 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return findItem(list, last) != nullptr; }));
    EXPECT_LT(builtRows(list), conversations / 2);
}

}  // namespace
}  // namespace fenro
