#include "ui/app/theme_state.h"
#include "ui/inbox/selected_message.h"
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

// Every page, and the reader over the inbox, at the wide and the narrow
// window size, saved in both themes as page-<path>-<width>x<height>-<theme>.png.
TEST_F(ScreenGalleryTest, EveryScreenAtBothSizesInBothThemes)
{
    for (const QSize size : {QSize(1280, 800), QSize(600, 900)}) {
        window->resize(size);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == size; }, 5000));
        const QString suffix = QStringLiteral("-%1x%2").arg(size.width()).arg(size.height());
        for (const AppRoute& route : AppRouter::table()) {
            fixture.application.router().go(route.path);
            ASSERT_TRUE(QTest::qWaitFor([&] {
                QQuickItem* page = findItem(window, "page");
                return page && page->property("status").toInt() == 1;  // Loader.Ready
            }, 5000)) << route.path.toStdString();
            QTest::qWait(300);
            captureInBothThemes(QStringLiteral("page") + QString(route.path).replace(QLatin1Char('/'), QLatin1Char('-'))
                                + suffix);
        }
        // The reader: the newest message of the inbox, opened as a user does.
        fixture.application.router().go(QStringLiteral("/inbox"));
        const QString newest = QStringLiteral("row:") + test::ShellFixture::me + QStringLiteral("/0");
        ASSERT_TRUE(QTest::qWaitFor([&] { return findItem(window, newest) != nullptr; }, 5000));
        QTest::qWait(300);
        test::clickNamed(window, newest);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QQuickItem* heading = findItem(window, "conversationHeading");
            return heading && heading->isVisible();
        }, 5000));
        QTest::qWait(500);
        captureInBothThemes(QStringLiteral("reader") + suffix);
        fixture.application.container().selectedMessage()->clear();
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
