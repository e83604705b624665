/*
 * Starts the whole application with its default setup and checks its frame: that something is
 * drawn, that each route in the router's table can be reached from the sidebar, and which paths
 * the router takes. The window tests share a fixture that waits until the window is exposed, while
 * the router test needs no window.
 */
#include "main/fenro_application.h"
#include "support/quick_items.h"
#include "support/run_task.h"

#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::findItem;
using test::runTask;

class AppFrameTest : public testing::Test {
protected:
    void SetUp() override
    {
        runTask(application.start());
        window = application.window();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    FenroApplication application;
    QQuickWindow* window = nullptr;
};

TEST_F(AppFrameTest, RendersAWindowTitledFenroThatIsNotBlank)
{
    EXPECT_EQ(window->title(), "Fenro");
    const QImage frame = window->grabWindow();
    ASSERT_FALSE(frame.isNull());

    // Samples every fourth pixel in both directions; more than three distinct colours count as a
    // drawn frame.
    QSet<QRgb> colours;
    for (int y = 0; y < frame.height(); y += 4) {
        for (int x = 0; x < frame.width(); x += 4)
            colours.insert(frame.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 3) << "the frame is blank";
    frame.save(QStringLiteral("app_frame.png"));
}

TEST_F(AppFrameTest, OpensOnTheInboxAndKeepsTheShellAcrossEveryRoute)
{
    EXPECT_EQ(application.router().location(), "/inbox");
    // Walks the router's own table, so a new route needs a "nav:" item and a matching page title
    // to pass.
    for (const AppRoute& route : AppRouter::table()) {
        QQuickItem* entry = findItem(window, "nav:" + route.path);
        ASSERT_NE(entry, nullptr) << route.path.toStdString();
        QTest::mouseClick(window, Qt::LeftButton, {}, entry->mapToScene(QPointF(10, 10)).toPoint());
        EXPECT_EQ(application.router().location(), route.path);

        QQuickItem* sidebar = findItem(window, "sidebar");
        ASSERT_NE(sidebar, nullptr);
        EXPECT_TRUE(sidebar->isVisible());
        QQuickItem* title = findItem(window, "pageTitle");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->property("text").toString(), route.title);
    }
}

TEST(AppRouter, DefaultPlatformRouteOpensTheInboxAndUnknownPathsAreRefused)
{
    EXPECT_EQ(AppRouter("/").location(), "/inbox");
    EXPECT_EQ(AppRouter("/settings").location(), "/settings");
    AppRouter router;
    // A refused path returns false and leaves the location where it was.
    EXPECT_FALSE(router.go("/nowhere"));
    EXPECT_EQ(router.location(), "/inbox");
    // Pins the number of routes; adding or removing one means changing this figure.
    EXPECT_EQ(AppRouter::table().size(), 9u);
}

}  // namespace
}  // namespace fenro
