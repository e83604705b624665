#include "ui/quick_actions.h"
#include "ui/shell_fixture.h"

#include <QAccessible>
#include <QQuickItem>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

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
    // Beginnings of names the walk must find: the controls the screen is
    // reached and used by (sidebar or bottom bar, message rows).
    std::vector<QString> reached;
};

void PrintTo(const Screen& screen, std::ostream* out)
{
    *out << screen.location << " at " << screen.width << " px";
}

const QString unreadRow = QStringLiteral("Unread, friend@z.test, (no subject)");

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
    // The walk reaches the controls the screen is used by.
    EXPECT_FALSE(named.isEmpty());
    for (const QString& expected : GetParam().reached) {
        EXPECT_TRUE(std::any_of(named.begin(), named.end(), [&](const QString& name) { return name.startsWith(expected); }))
            << expected.toStdString() << " not among: " << named.join(QLatin1String(" | ")).toStdString();
    }
    EXPECT_TRUE(unnamed.isEmpty()) << GetParam().location << " at " << GetParam().width << ":\n"
                                   << unnamed.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Screens, AccessibleNamesTest,
                         testing::Values(Screen{"/inbox", 1280, {"Compose", "Archive", unreadRow}},
                                         Screen{"/inbox", 600, {"Inbox", "Screening", "Drafts", "Settings", unreadRow}},
                                         Screen{"/screening", 1280, {"Compose"}}, Screen{"/drafts", 1280, {"Compose"}},
                                         Screen{"/starred", 1280, {"Compose"}}, Screen{"/archive", 1280, {"Compose"}},
                                         Screen{"/settings", 1280, {"Compose"}},
                                         Screen{"/settings", 600, {"Inbox", "Settings"}}),
                         [](const auto& info) {
                             return std::string(info.param.location + 1) + "_" + std::to_string(info.param.width);
                         });

// The narrow layout's search page: the field and every hit have names, a
// hit's naming its folder as the row shows it, and no name carries the
// markup that puts the matched terms in bold.
TEST(AccessibleSearchPageTest, TheFieldAndEveryHitHaveNames)
{
    QAccessible::setActive(true);
    test::ShellFixture fixture;
    fixture.restoreWith(test::ShellFixture::me, 3, 1);
    QQuickWindow* window = fixture.start();
    ASSERT_NE(window, nullptr);
    window->resize(600, 800);
    ASSERT_TRUE(fixture.application.router().go(QStringLiteral("/inbox")));
    ASSERT_TRUE(waitFor([&] { return test::findItem(window, QStringLiteral("compactSearch")) != nullptr; }));
    test::clickNamed(window, QStringLiteral("compactSearch"));
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* stack = test::findItem(window, QStringLiteral("compactStack"));
        return stack && stack->property("depth").toInt() == 2 && !stack->property("busy").toBool();
    }));
    test::typeInto(window, QStringLiteral("searchField"), QStringLiteral("friend"));
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* results = test::findItem(window, QStringLiteral("searchResults"));
        return results && results->property("count").toInt() > 0;
    }));

    // Rows the list has just made join the accessible tree once the window
    // has processed them.
    QStringList named;
    QStringList unnamed;
    const bool hitNamed = waitFor([&] {
        named.clear();
        unnamed = unnamedFocusable(QAccessible::queryAccessibleInterface(window), named);
        return std::any_of(named.begin(), named.end(),
                           [](const QString& name) { return name.startsWith(unreadRow + QStringLiteral(", Inbox")); });
    });
    EXPECT_TRUE(hitNamed) << named.join(QLatin1String(" | ")).toStdString();
    EXPECT_TRUE(std::none_of(named.begin(), named.end(),
                             [](const QString& name) { return name.contains(QLatin1String("<b>")); }))
        << "the matched terms' markup is read out: " << named.join(QLatin1String(" | ")).toStdString();
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QLatin1Char('\n')).toStdString();
}

// Presses Tab until the focused item is one `wanted` accepts; null when
// none is reached within `limit` presses.
QQuickItem* tabTo(QQuickWindow* window, const std::function<bool(const QQuickItem&)>& wanted, int limit = 60)
{
    for (int press = 0; press < limit; ++press) {
        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem* focused = window->activeFocusItem();
        if (focused && wanted(*focused))
            return focused;
    }
    return nullptr;
}

bool named(const QQuickItem& item, const QString& beginning)
{
    return item.objectName().startsWith(beginning);
}

class KeyboardReachTest : public testing::Test {
protected:
    void launch(int width)
    {
        fixture.restoreWith(test::ShellFixture::me, 3, 1);
        window = fixture.start();
        ASSERT_NE(window, nullptr);
        window->resize(width, 800);
        ASSERT_TRUE(fixture.application.router().go(QStringLiteral("/inbox")));
        QTest::qWait(400);
    }

    test::ShellFixture fixture;
    QQuickWindow* window = nullptr;
};

// Tab reaches the message rows, which show a focus ring; Enter opens the
// conversation and the inbox's letter keys then act on it.
TEST_F(KeyboardReachTest, TabReachesMessageRowsAndEnterOpensThem)
{
    launch(1280);
    QQuickItem* row = tabTo(window, [](const QQuickItem& item) { return named(item, QStringLiteral("row:")); });
    ASSERT_NE(row, nullptr) << "no message row is a Tab stop";
    QObject* ring = test::findItem(row, QStringLiteral("rowCard"))->property("border").value<QObject*>();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->property("width").toReal(), 2.0) << "the focused row shows no focus ring";

    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return row->property("selected").toBool(); })) << "Enter did not open the row";
    QTest::keyClick(window, Qt::Key_E);
    EXPECT_TRUE(waitFor([&] {
        QQuickItem* notice = test::findItem(window, QStringLiteral("noticeText"));
        return notice && notice->property("text").toString() == QStringLiteral("Archived.");
    })) << "E did not archive the opened conversation";
}

// Tab reaches the narrow layout's bottom bar; Enter goes where the item leads.
TEST_F(KeyboardReachTest, TabReachesTheBottomBarAndEnterNavigates)
{
    launch(600);
    QQuickItem* screening =
        tabTo(window, [](const QQuickItem& item) { return named(item, QStringLiteral("bottom:/screening")); });
    ASSERT_NE(screening, nullptr) << "the bottom bar's items are no Tab stops";
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return fixture.application.router().location() == QStringLiteral("/screening"); }));
}

}  // namespace
}  // namespace fenro
