#include "ui/quick_actions.h"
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

// A row swiped away leaves the list where it was: the rows above it keep
// their place on screen, the one below moves up into the gap, and the list
// does not jump back to its top as a rebuilt list would.
TEST(InboxListRows, SwipingARowAwayKeepsTheNeighboursInPlace)
{
    test::ShellFixture fixture;
    constexpr int conversations = 40;
    fixture.restoreWith(test::ShellFixture::me, conversations, 0);
    QQuickWindow* window = fixture.start();
    ASSERT_NE(window, nullptr);
    window->resize(1300, 800);
    QQuickItem* list = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        list = findItem(window, QStringLiteral("messageList"));
        return list && list->property("count").toInt() > conversations;
    }));
    const auto row = [&](int id) { return findItem(list, QStringLiteral("row:%1/%2").arg(test::ShellFixture::me).arg(id)); };
    // Scroll down to the middle of the list.
    list->setProperty("contentY", 1200);
    QTest::qWait(200);
    const qreal scrolled = list->property("contentY").toReal();
    ASSERT_GT(scrolled, 0);
    int swiped = -1;
    for (int id = 0; id < conversations && swiped < 0; ++id) {
        QQuickItem* candidate = row(id);
        if (candidate && candidate->mapToItem(list, QPointF(0, 0)).y() > 150)
            swiped = id;
    }
    ASSERT_GE(swiped, 1);
    QQuickItem* above = row(swiped - 1);
    QQuickItem* below = row(swiped + 1);
    ASSERT_TRUE(above && below);
    const qreal aboveY = above->mapToItem(list, QPointF(0, 0)).y();
    const qreal gapY = row(swiped)->mapToItem(list, QPointF(0, 0)).y();

    // Drag the row rightwards past the threshold, as a finger or mouse does.
    QQuickItem* target = row(swiped);
    const QPoint start = target->mapToScene(QPointF(40, target->height() / 2)).toPoint();
    QTest::mousePress(window, Qt::LeftButton, {}, start);
    for (int step = 1; step <= 20; ++step)
        QTest::mouseMove(window, start + QPoint(step * 12, 0), 10);
    QTest::mouseRelease(window, Qt::LeftButton, {}, start + QPoint(240, 0));

    ASSERT_TRUE(QTest::qWaitFor([&] { return row(swiped) == nullptr; })) << "the swipe did not archive the row";
    QTest::qWait(300);
    EXPECT_EQ(list->property("contentY").toReal(), scrolled);
    ASSERT_EQ(row(swiped - 1), above) << "the row above was rebuilt";
    EXPECT_EQ(above->mapToItem(list, QPointF(0, 0)).y(), aboveY);
    ASSERT_TRUE(QTest::qWaitFor([&] { return below->mapToItem(list, QPointF(0, 0)).y() == gapY; }))
        << "the row below did not move into the gap";
}

}  // namespace
}  // namespace fenro
