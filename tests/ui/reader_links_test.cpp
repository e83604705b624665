/*
 * Follows links in message bodies from the pointer or keyboard to where they lead: the launcher, a
 * warning dialog or the composer. The fixture stores one HTML message with four kinds of link and
 * one plain message with a bare address, and the tests open them from the inbox. A click is aimed
 * at a piece of text, whose place is taken from the body's laid-out document. What was opened is
 * read from the launcher's list, which must also stay empty where a link is held back or handled
 * inside the application.
 */
#include "quick_actions.h"
#include "reader_body_clicks.h"
#include "shell_fixture.h"

#include <QQuickItem>
#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::findItem;
using test::findShownItem;
using test::runTask;
using test::waitFor;

const QString me = test::ShellFixture::me;

// Links in the reader, clicked, pointed at and reached by Tab in the real
// window; the launcher records what it is handed.
class ReaderLinksTest : public testing::Test {
protected:
    void SetUp() override
    {
        runTask(fixture.store->registerAccount(me, vocabulary::providerType::imapSmtp));
        // The four links are an ordinary one with a query, one whose text names another host than
        // its target, a mail address with a subject, and a script.
        put("1", std::nullopt,
            QStringLiteral("<p>Visit <a href=\"https://shop.test/offer?id=7\">our shop</a> today.</p>"
                           "<p>Log in: <a href=\"https://evil.test/login\">https://bank.test/login</a></p>"
                           "<p><a href=\"mailto:ann@x.test?subject=Hello\">Write to Ann</a></p>"
                           "<p><a href=\"javascript:alert(1)\">a script</a></p>"));
        // The address has a fragment and is followed directly by a comma, which must not become
        // part of the link.
        put("2", QStringLiteral("Notes are at https://docs.test/page#part, thanks."), std::nullopt);
        runTask(fixture.mail().ensureRestored());
        window = fixture.start();
        ASSERT_NE(window, nullptr);
        window->resize(1300, 800);
        fixture.application.router().go(QStringLiteral("/inbox"));
    }

    void put(const QString& remoteId, const std::optional<QString>& plain, const std::optional<QString>& html)
    {
        runTask(fixture.store->upsertMessage(StoredMessage{
            .accountId = me,
            .remoteId = remoteId,
            .fromAddress = QStringLiteral("news@shop.test"),
            .subject = QStringLiteral("Links ") + remoteId,
            .sentAt = fixture.clock->now().addSecs(-60 * remoteId.toInt()),
            .screeningState = vocabulary::screening::accepted,
        }));
        runTask(fixture.store->saveBody(me, remoteId, plain, html));
    }

    // Opens the message and answers its shown body once it holds `text`.
    QQuickItem* openBody(const QString& remoteId, const QString& text)
    {
        const QString row = "row:" + me + "/" + remoteId;
        // SetUp does not wait for the inbox, so the wait for the row is made here.
        if (!waitFor([&] { return findShownItem(window, row) != nullptr; }))
            return nullptr;
        test::clickItem(window, findShownItem(window, row));
        // The outcome of this wait is not passed on: after a timeout the body is returned as it
        // stands, or null if none is shown.
        waitFor([&] { return shownBody(remoteId) && test::bodyDocument(shownBody(remoteId))->toPlainText().contains(text); });
        return shownBody(remoteId);
    }

    QQuickItem* shownBody(const QString& remoteId) const { return test::shownSectionBody(window, me + "/" + remoteId); }

    // Aims at the first place where the text occurs, so the text has to be one that the body does
    // not hold earlier for another link.
    void clickText(QQuickItem* body, const QString& text) { test::clickText(window, body, text); }

    // Empty while no target is shown, so a comparison with an address simply fails and can be
    // polled.
    QString pointedTarget() const
    {
        QQuickItem* target = findShownItem(window, QStringLiteral("linkTargetText"));
        return target ? target->property("text").toString() : QString();
    }

    bool warningShows(const QString& shown, const QString& target) const
    {
        QQuickItem* shownLabel = findShownItem(window, QStringLiteral("linkWarningShown"));
        QQuickItem* targetLabel = findShownItem(window, QStringLiteral("linkWarningTarget"));
        return shownLabel && targetLabel && shownLabel->property("text").toString() == shown
               && targetLabel->property("text").toString() == target;
    }

    // The shown button of the link warning (which lies in the window's overlay).
    void clickWarningButton(const QString& name)
    {
        QObject* dialog = nullptr;
        ASSERT_TRUE(waitFor([&] {
            // The dialog is looked up on each try, and the last one found, already opened, is used
            // after the wait.
            dialog = test::popup(window, QStringLiteral("linkWarning"));
            return dialog && dialog->property("opened").toBool();
        }));
        QQuickItem* content = dialog->property("contentItem").value<QQuickItem*>();
        ASSERT_NE(content, nullptr);
        // In Qt Quick Controls a dialog's footer lies beside its content item, under a common
        // parent, so the search starts one level up to reach buttons in either place.
        test::clickItem(window, findShownItem(content->parentItem(), name));
    }

    // A reference to the launcher's own list, so each call sees what has been opened since the
    // last.
    const std::vector<QUrl>& opened() const { return fixture.launcher->opened; }

    test::ShellFixture fixture;
    QQuickWindow* window = nullptr;
};

TEST_F(ReaderLinksTest, AnHtmlLinkShowsItsTargetOnHoverAndOpensItExactly)
{
    QQuickItem* body = openBody("1", QStringLiteral("our shop"));
    ASSERT_NE(body, nullptr);
    // Moves the pointer without pressing, so the target must show before anything is opened.
    QTest::mouseMove(window, test::pointAtText(body, QStringLiteral("our shop")));
    EXPECT_TRUE(waitFor([&] { return pointedTarget() == QLatin1String("https://shop.test/offer?id=7"); }))
        << pointedTarget().toStdString();
    clickText(body, QStringLiteral("our shop"));
    ASSERT_TRUE(waitFor([&] { return !opened().empty(); }));
    // Comparing the whole list proves both that the query is kept and that one click opened one
    // address.
    EXPECT_EQ(opened(), std::vector<QUrl>{QUrl(QStringLiteral("https://shop.test/offer?id=7"))});

    // A link that can run or read anything is text only: a click opens nothing.
    clickText(body, QStringLiteral("a script"));
    // Nothing is expected to happen, so there is no change to wait for. The test allows a fixed
    // time instead, and the count must stay at the one link opened before.
    QTest::qWait(200);
    EXPECT_EQ(opened().size(), 1u);
}

TEST_F(ReaderLinksTest, APlainTextAddressOpensAsALink)
{
    QQuickItem* body = openBody("2", QStringLiteral("docs.test"));
    ASSERT_NE(body, nullptr);
    // The clicked text stops before "#part", yet the opened address must include it, which shows
    // that the link covers the address to its end.
    clickText(body, QStringLiteral("https://docs.test/page"));
    ASSERT_TRUE(waitFor([&] { return !opened().empty(); }));
    EXPECT_EQ(opened(), std::vector<QUrl>{QUrl(QStringLiteral("https://docs.test/page#part"))});
}

TEST_F(ReaderLinksTest, AMisleadingLinkShowsBothPlacesBeforeItOpens)
{
    QQuickItem* body = openBody("1", QStringLiteral("bank.test"));
    ASSERT_NE(body, nullptr);
    // The theme's change rebuilds the reader: the body is looked up afresh.
    const auto showWarning = [&] {
        clickText(shownBody("1"), QStringLiteral("https://bank.test/login"));
        ASSERT_TRUE(waitFor([&] {
            return warningShows(QStringLiteral("https://bank.test/login"), QStringLiteral("https://evil.test/login"));
        }));
    };
    const auto cancel = [&] {
        clickWarningButton(QStringLiteral("linkWarningCancel"));
        ASSERT_TRUE(waitFor([&] { return !test::popupVisible(window, QStringLiteral("linkWarning")); }));
    };
    // This first round checks by itself that cancelling opens nothing; the capture then repeats
    // the pair once in each theme.
    showWarning();
    cancel();
    EXPECT_TRUE(opened().empty());
    test::captureInBothThemes(fixture.application.scope(), window, QStringLiteral("reader-link-warning"), showWarning,
                              cancel);
    EXPECT_TRUE(opened().empty());

    // The warning is not remembered as answered: after three cancelled rounds the same link must
    // ask again.
    clickText(shownBody("1"), QStringLiteral("https://bank.test/login"));
    clickWarningButton(QStringLiteral("linkWarningOpen"));
    ASSERT_TRUE(waitFor([&] { return !opened().empty(); }));
    // What opens is the link's target, not the address that its text shows.
    EXPECT_EQ(opened(), std::vector<QUrl>{QUrl(QStringLiteral("https://evil.test/login"))});
}

TEST_F(ReaderLinksTest, TabReachesEachLinkAndEnterOpensIt)
{
    QQuickItem* body = openBody("1", QStringLiteral("our shop"));
    ASSERT_NE(body, nullptr);
    // Tab starts from the body, so it needs the focus first; the next Tab then lands on the first
    // link.
    body->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Tab);
    EXPECT_TRUE(waitFor([&] { return pointedTarget() == QLatin1String("https://shop.test/offer?id=7"); }))
        << pointedTarget().toStdString();
    // The links follow in the order of the text: the second Tab reaches the login link and Backtab
    // returns to the shop link. The misleading link already shows its target here, without a
    // click.
    QTest::keyClick(window, Qt::Key_Tab);
    EXPECT_TRUE(waitFor([&] { return pointedTarget() == QLatin1String("https://evil.test/login"); }))
        << pointedTarget().toStdString();
    QTest::keyClick(window, Qt::Key_Backtab);
    EXPECT_TRUE(waitFor([&] { return pointedTarget() == QLatin1String("https://shop.test/offer?id=7"); }));
    // Return acts on the link that now has the focus, so after two steps forward and one back it
    // opens the first.
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !opened().empty(); }));
    EXPECT_EQ(opened(), std::vector<QUrl>{QUrl(QStringLiteral("https://shop.test/offer?id=7"))});
}

TEST_F(ReaderLinksTest, AMailtoLinkOpensTheComposerAddressedFromIt)
{
    QQuickItem* body = openBody("1", QStringLiteral("Write to Ann"));
    ASSERT_NE(body, nullptr);
    clickText(body, QStringLiteral("Write to Ann"));
    // The address part of the link fills the recipient field and its query fills the subject. The
    // recipient is checked by containment, so the field may hold more than the bare address.
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* to = findShownItem(window, QStringLiteral("composerTo"));
        QQuickItem* subject = findShownItem(window, QStringLiteral("composerSubject"));
        return to && subject && to->property("text").toString().contains(QLatin1String("ann@x.test"))
               && subject->property("text").toString() == QLatin1String("Hello");
    }));
    // The composer takes the link over, so nothing may be handed to the launcher as well.
    EXPECT_TRUE(opened().empty());
}

}  // namespace
}  // namespace fenro
