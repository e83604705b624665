#include "app/theme_state.h"
#include "quick_actions.h"
#include "shell_fixture.h"

#include <QQuickItem>

namespace fenro {
namespace {

using test::findItem;

// Opens every routed page and the command palette over a small mailbox and
// saves each in both themes, for review.
class ScreenGalleryTest : public testing::Test {
protected:
    void SetUp() override
    {
        fixture.restoreWith(test::ShellFixture::me, 3, 1);
        window = fixture.start();
        ASSERT_NE(window, nullptr);
        window->resize(1200, 760);
    }

    void captureInBothThemes(const QString& name)
    {
        test::captureInBothThemes(fixture.application.scope(), window, name);
    }

    test::ShellFixture fixture;
    QQuickWindow* window = nullptr;
};

TEST_F(ScreenGalleryTest, EveryPageOpensWithItsTitle)
{
    for (const AppRoute& route : AppRouter::table()) {
        fixture.application.router().go(route.path);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QQuickItem* title = findItem(window, "pageTitle");
            return title && title->isVisible() && title->property("text").toString() == route.title;
        }, 5000)) << route.path.toStdString();
        captureInBothThemes(QStringLiteral("page") + QString(route.path).replace(QLatin1Char('/'), QLatin1Char('-')));
    }
}

TEST_F(ScreenGalleryTest, ThePaletteOpensFromTheInboxWithControlK)
{
    fixture.application.router().go(QStringLiteral("/inbox"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return findItem(window, "desktopInbox") != nullptr; }, 5000));
    findItem(window, "desktopInbox")->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The palette is a popup, not an item of the scene.
        QObject* palette = window->findChild<QObject*>(QStringLiteral("commandPalette"));
        return palette && palette->property("visible").toBool();
    }, 5000));
    captureInBothThemes(QStringLiteral("command-palette"));
}

}  // namespace
}  // namespace fenro
