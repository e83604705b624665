#include "ui/quick_actions.h"
#include "ui/shell_fixture.h"

#include <QAccessible>
#include <QQuickItem>
#include <gtest/gtest.h>

#include <functional>

namespace fenro {
namespace {

using test::waitFor;

// The focusable controls of the window's accessible tree that a screen
// reader could not name, each as "role objectName (class)"; `named` collects
// the names of the others.
QStringList unnamedFocusable(QAccessibleInterface* node, QStringList& named, int depth = 0)
{
    QStringList unnamed;
    if (!node || !node->isValid() || depth > 200)
        return unnamed;
    const QAccessible::State state = node->state();
    if (state.focusable && !state.invisible && !node->text(QAccessible::Name).trimmed().isEmpty())
        named << node->text(QAccessible::Name);
    if (state.focusable && !state.invisible && node->text(QAccessible::Name).trimmed().isEmpty()) {
        const QObject* object = node->object();
        unnamed << QStringLiteral("%1 %2 (%3)")
                       .arg(int(node->role()))
                       .arg(object ? object->objectName() : QString())
                       .arg(object ? QString::fromLatin1(object->metaObject()->className()) : QString());
    }
    for (int i = 0; i < node->childCount(); ++i)
        unnamed += unnamedFocusable(node->child(i), named, depth + 1);
    return unnamed;
}

struct Screen {
    const char* location;
    int width;
};

class AccessibleNamesTest : public testing::TestWithParam<Screen> {
protected:
    test::ShellFixture fixture;
};

// Every control that takes keyboard focus on each screen, wide and narrow,
// has a name for a screen reader.
TEST_P(AccessibleNamesTest, EveryFocusableControlHasAName)
{
    QAccessible::setActive(true);
    fixture.restoreWith(test::ShellFixture::me, 3, 1);
    QQuickWindow* window = fixture.start();
    ASSERT_NE(window, nullptr);
    window->resize(GetParam().width, 800);
    ASSERT_TRUE(fixture.application.router().go(QString::fromLatin1(GetParam().location)));
    QTest::qWait(400);

    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
    ASSERT_NE(root, nullptr);
    QStringList named;
    const QStringList unnamed = unnamedFocusable(root, named);
    // The walk reaches the controls: named ones are found, the sidebar's in the wide window.
    EXPECT_FALSE(named.isEmpty());
    if (GetParam().width >= 1000)
        EXPECT_TRUE(named.contains(QStringLiteral("Compose"))) << named.join(QLatin1String(", ")).toStdString();
    EXPECT_TRUE(unnamed.isEmpty()) << GetParam().location << " at " << GetParam().width << ":\n"
                                   << unnamed.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Screens, AccessibleNamesTest,
                         testing::Values(Screen{"/inbox", 1280}, Screen{"/inbox", 600}, Screen{"/screening", 1280},
                                         Screen{"/drafts", 1280}, Screen{"/starred", 1280}, Screen{"/archive", 1280},
                                         Screen{"/settings", 1280}, Screen{"/settings", 600}),
                         [](const auto& info) {
                             return std::string(info.param.location + 1) + "_" + std::to_string(info.param.width);
                         });

}  // namespace
}  // namespace fenro
