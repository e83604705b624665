/*
 * Tests the frame around the pages: navigation by sidebar and bottom bar, the switch between the
 * two layouts, message counts, the account row, the greeting, help and the themes. A test seeds
 * the store, launches the window, then clicks items found by object name and compares what is
 * shown with the router, the mail state or the theme. Most lookups go through two helpers: item
 * reports a missing item as a failure, while shown treats it as not visible and so suits negative
 * checks.
 */
#include "core/config/build_config.h"
#include "ui/shell/adaptive_shell_view_model.h"
#include "ui/app/signed_in_account_source.h"
#include "ui/shell_fixture.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::findItem;

// A platform session stand-in.
class FixedSignedInAccount final : public SignedInAccountSource {
public:
    // Answers with whatever the field holds at the moment. Changing the field announces nothing,
    // so a test has to emit signedInAccountChanged itself.
    std::optional<SignedInAccount> signedInAccount() const override { return account; }
    std::optional<SignedInAccount> account;
};

class ShellTest : public testing::Test {
protected:
    // The inbox restores the mail state as the frame starts, so a test seeds
    // the store first and then starts the application.
    void launch()
    {
        window = fixture.start();
        ASSERT_NE(window, nullptr);
        // 1200 is wide enough for the sidebar, so a test starts in the desktop layout unless it
        // resizes.
        resize(1200);
    }

    void resize(int width)
    {
        window->resize(width, 760);
        // Gives the layout a moment to follow the new width before items are looked up.
        QTest::qWait(20);
    }

    QQuickItem* item(const QString& name)
    {
        QQuickItem* found = findItem(window, name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    bool shown(const QString& name)
    {
        QQuickItem* found = findItem(window, name);
        return found && found->isVisible();
    }

    // The point is relative to the item's own top left corner and is mapped to the scene for the
    // click. A hidden item fails the test here, as the click would otherwise land on whatever lies
    // at that place.
    void click(const QString& name, QPointF at = {10, 10})
    {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(target->isVisible()) << name.toStdString();
        QTest::mouseClick(window, Qt::LeftButton, {}, target->mapToScene(at).toPoint());
    }

    void chooseFromAccountMenu(const QString& value)
    {
        click(QStringLiteral("accountMenuButton"));
        // The menu needs time to open before its entries can be clicked; the shorter wait at the
        // end lets the choice take effect.
        QTest::qWait(200);
        click(QStringLiteral("menuEntry:") + value, {30, 10});
        QTest::qWait(50);
    }

    QString location() { return fixture.application.router().location(); }
    QString pageTitle() { return item(QStringLiteral("pageTitle"))->property("text").toString(); }
    QString textOf(QQuickItem* parent, const char* child) { return findItem(parent, child)->property("text").toString(); }
    AdaptiveShellViewModel* shellModel() { return window->findChild<AdaptiveShellViewModel*>(); }

    test::ShellFixture fixture;
    QQuickWindow* window = nullptr;
};

TEST_F(ShellTest, SidebarReachesEveryPageInsideTheSameShell)
{
    fixture.restoreWith(test::ShellFixture::me, 0, 0);
    launch();
    // Kept as a pointer to compare with later: the same address after each change of route shows
    // that only the page inside was swapped.
    QQuickItem* shell = item(QStringLiteral("adaptiveShell"));

    // With the inbox last, its click has to bring the location back from the trash.
    for (const QString path : {"/snoozed", "/screening", "/drafts", "/starred", "/sent", "/archive", "/trash", "/inbox"}) {
        click(QStringLiteral("nav:") + path);
        EXPECT_EQ(location(), path);
        EXPECT_TRUE(item(QStringLiteral("nav:") + path)->property("selected").toBool()) << path.toStdString();
    }
    chooseFromAccountMenu(QStringLiteral("settings"));
    EXPECT_EQ(location(), "/settings");

    // Here the router is driven directly, so routes without a sidebar entry are covered as well.
    for (const AppRoute& route : AppRouter::table()) {
        fixture.application.router().go(route.path);
        EXPECT_EQ(pageTitle(), route.title);
        EXPECT_TRUE(shown(QStringLiteral("sidebar"))) << route.path.toStdString();
        EXPECT_EQ(item(QStringLiteral("adaptiveShell")), shell) << "the shell is never rebuilt";
    }
}

TEST_F(ShellTest, BottomBarBelow1000WithTheInboxHighlightedOnStarred)
{
    launch();
    // 1000 is the narrowest width that still has the sidebar; one pixel less gives the bottom bar.
    resize(1000);
    EXPECT_TRUE(shown(QStringLiteral("sidebar")));
    EXPECT_FALSE(shown(QStringLiteral("compactBar")));

    resize(999);
    EXPECT_FALSE(shown(QStringLiteral("sidebar")));
    EXPECT_TRUE(shown(QStringLiteral("compactBar")));

    for (const QString path : {"/screening", "/drafts", "/settings", "/inbox"}) {
        click(QStringLiteral("bottom:") + path, {40, 30});
        EXPECT_EQ(location(), path);
        EXPECT_EQ(pageTitle(), fixture.application.router().title());
    }
    fixture.application.router().go(QStringLiteral("/settings"));
    EXPECT_EQ(shellModel()->compactIndex(), 3);
    fixture.application.router().go(QStringLiteral("/starred"));
    // The starred page has no place of its own in the bottom bar, so the index falls back to 0,
    // the inbox.
    EXPECT_EQ(shellModel()->compactIndex(), 0);
    EXPECT_EQ(pageTitle(), "Starred");
}

TEST_F(ShellTest, CountsAndBadgeShowOnlyFromOne)
{
    // The destinations are rebuilt when a count changes: look them up afresh each time.
    const auto countOf = [&](const char* destination, const char* label) -> QString {
        QQuickItem* found = findItem(item(QString::fromLatin1(destination)), label);
        // A label that is hidden or missing reads as an empty string, so a count of zero can be
        // checked by comparing with "".
        return found && found->isVisible() ? found->property("text").toString() : QString();
    };
    fixture.restoreWith(test::ShellFixture::me, 1, 2);
    launch();
    EXPECT_EQ(countOf("nav:/inbox", "count"), "1");
    EXPECT_EQ(countOf("nav:/screening", "count"), "2");
    EXPECT_EQ(countOf("nav:/drafts", "count"), "");

    resize(800);
    EXPECT_EQ(countOf("bottom:/inbox", "badgeText"), "1");
    // Two messages are waiting, yet the bottom bar shows no badge for screening; the sidebar does
    // show that count.
    EXPECT_FALSE(findItem(item(QStringLiteral("bottom:/screening")), "badge")->isVisible());

    // Copied by value, so the message does not depend on the list it was taken from while setRead
    // changes the mail state.
    const StoredMessage unread = fixture.mail().state().inbox().front();
    test::runTask(fixture.mail().setRead(unread, true));
    EXPECT_FALSE(findItem(item(QStringLiteral("bottom:/inbox")), "badge")->isVisible());
    resize(1200);
    // The one unread message is now read, so the inbox count goes from 1 to hidden, while
    // screening keeps its 2.
    EXPECT_EQ(countOf("nav:/inbox", "count"), "");
    EXPECT_EQ(countOf("nav:/screening", "count"), "2");
}

TEST_F(ShellTest, TheSidebarHeaderAndGreetingCountMailBeyondTheLoadedPage)
{
    fixture.restoreWith(test::ShellFixture::me, 230, 70);
    // 300 messages are seeded but the state holds a single page of them. This pins that down, so
    // the totals expected below cannot come from counting the loaded messages.
    ASSERT_EQ(fixture.mail().state().messages.size(), std::size_t{MailController::pageSize});
    launch();
    resize(1280);
    EXPECT_EQ(textOf(item(QStringLiteral("nav:/inbox")), "count"), "230");
    EXPECT_EQ(textOf(item(QStringLiteral("nav:/screening")), "count"), "70");
    EXPECT_EQ(item(QStringLiteral("unreadHeader"))->property("text").toString(), "230 unread");
    // The greeting is waited for, while the sidebar and header counts above must be right as soon
    // as the window is up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(QStringLiteral("greetingCount:Unread")); }));
    EXPECT_EQ(item(QStringLiteral("greetingCount:Unread"))->property("text").toString(), "230");
    EXPECT_EQ(item(QStringLiteral("greetingCount:Screening"))->property("text").toString(), "70");

    const StoredMessage unread = fixture.mail().state().inbox().front();
    test::runTask(fixture.mail().setRead(unread, true));
    // Reading one message takes the total from 230 to 229 in the sidebar and the header alike,
    // although the loaded page covers just a part of the mail.
    EXPECT_EQ(textOf(item(QStringLiteral("nav:/inbox")), "count"), "229");
    EXPECT_EQ(item(QStringLiteral("unreadHeader"))->property("text").toString(), "229 unread");
}

TEST_F(ShellTest, NoSessionAndNoAccountsShowNoAccountRow)
{
    // Nothing is seeded, so there is neither a session nor a mail account to take a name from.
    launch();
    EXPECT_FALSE(shown(QStringLiteral("accountRow")));
}

TEST_F(ShellTest, AccountRowComesFromThePlatformSessionElseTheFirstMailAccount)
{
    fixture.restoreWith(test::ShellFixture::me, 0, 0);
    launch();
    QQuickItem* row = item(QStringLiteral("accountRow"));
    EXPECT_TRUE(row->isVisible());
    // With no session, the name is made from the part of the address before the @: ada.lovelace
    // becomes Ada Lovelace.
    EXPECT_EQ(textOf(row, "accountName"), "Ada Lovelace");
    EXPECT_EQ(textOf(row, "accountAddress"), test::ShellFixture::me);
    EXPECT_EQ(textOf(row, "avatarInitials"), "A");

    FixedSignedInAccount session;
    session.account = SignedInAccount{.email = "grace@fenro.test", .userName = QStringLiteral("Grace Hopper")};
    // Setting the source is enough to update the row; no signal is needed for the first value, and
    // the session wins over the mail account.
    fixture.application.scope().setSignedInAccountSource(&session);
    EXPECT_EQ(textOf(row, "accountName"), "Grace Hopper");
    EXPECT_EQ(textOf(row, "accountAddress"), "grace@fenro.test");

    session.account.reset();
    // Once a source is set, a change in it is noticed through this signal. With the session's
    // account gone, the row falls back to the mail account.
    emit session.signedInAccountChanged();
    EXPECT_EQ(textOf(row, "accountAddress"), test::ShellFixture::me);
}

TEST_F(ShellTest, TheGreetingAddressesTheSignedInUserUnderTheInboxZeroPicture)
{
    FixedSignedInAccount session;
    session.account = SignedInAccount{.email = "grace@fenro.test", .userName = QStringLiteral("Grace Hopper")};
    // The source is set before the launch, so the greeting has the user's name from the start.
    fixture.application.scope().setSignedInAccountSource(&session);
    // An account without messages gives the empty inbox that brings up the picture.
    fixture.restoreWith(test::ShellFixture::me, 0, 0);
    launch();
    resize(1280);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(QStringLiteral("greetingLine")); }));
    // Only the ending is compared: the greeting uses the first name alone, and the words before it
    // are left open.
    EXPECT_TRUE(item(QStringLiteral("greetingLine"))->property("text").toString().endsWith(", Grace"));
    QQuickItem* picture = item(QStringLiteral("greetingPicture"));
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(picture->property("status").toInt(), 1);  // Image.Ready
    EXPECT_GT(picture->height(), 0);
    // The chip is seeded with the address, not the name.
    EXPECT_EQ(item(QStringLiteral("profileChip"))->property("seed").toString(), "grace@fenro.test");
}

TEST_F(ShellTest, HelpOpensAMailToSupportOrSaysItCouldNot)
{
    fixture.restoreWith(test::ShellFixture::me, 0, 0);
    launch();
    chooseFromAccountMenu(QStringLiteral("help"));
    ASSERT_EQ(fixture.launcher->opened.size(), 1u);
    EXPECT_EQ(fixture.launcher->opened[0].toString(), QStringLiteral("mailto:") + build_config::supportEmail);
    EXPECT_FALSE(fixture.application.scope().notices()->visible());

    // From here the launcher refuses, so the same menu entry must lead to a notice that names the
    // support address, letting the user write by hand.
    fixture.launcher->accepts = false;
    chooseFromAccountMenu(QStringLiteral("help"));
    EXPECT_TRUE(fixture.application.scope().notices()->visible());
    EXPECT_TRUE(fixture.application.scope().notices()->text().contains(build_config::supportEmail));
    // The notice's state is checked at once above, but the item that displays it may take a moment
    // to appear.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown(QStringLiteral("floatingNotice")); }, 1000));
    EXPECT_EQ(item(QStringLiteral("noticeText"))->property("text").toString(),
              fixture.application.scope().notices()->text());
}

TEST_F(ShellTest, ThemeButtonsSwitchThePaletteAndEachLayoutIsCaptured)
{
    fixture.restoreWith(test::ShellFixture::me, 3, 1);
    launch();
    ThemeState* theme = fixture.application.scope().theme();
    // The surface colour reaches its target some time after the switch. Without this wait the
    // exact colour checks could fail and the pictures could show a mix of both themes.
    const auto settle = [&] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return theme->surface() == theme->targetPalette().surface; }));
    };

    click(QStringLiteral("theme:light"));
    settle();
    EXPECT_EQ(theme->mode(), "light");
    EXPECT_EQ(window->color(), fenroLightPalette().surface);
    EXPECT_TRUE(window->grabWindow().save(test::ShellFixture::screenshotPath("shell-desktop-light")));

    click(QStringLiteral("theme:dark"));
    settle();
    EXPECT_TRUE(theme->dark());
    EXPECT_EQ(window->color(), fenroDarkPalette().surface);
    EXPECT_TRUE(window->grabWindow().save(test::ShellFixture::screenshotPath("shell-desktop-dark")));

    // 720 is below the sidebar's limit of 1000, so this saves the compact layout, dark first
    // because that theme is still in force.
    resize(720);
    EXPECT_TRUE(window->grabWindow().save(test::ShellFixture::screenshotPath("shell-compact-dark")));
    theme->setMode(QStringLiteral("light"));
    settle();
    EXPECT_TRUE(window->grabWindow().save(test::ShellFixture::screenshotPath("shell-compact-light")));
}

}  // namespace
}  // namespace fenro
