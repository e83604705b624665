/*
 * Opens mail from the folder pages, the starred page, the compact search page and the command
 * palette, and checks that the reader shows the right conversation each time. A test seeds the
 * fixture's store, then launch() registers the account and sizes the window, 1280 wide for the
 * desktop layout and 600 for the compact one. Rows and conversation sections are found by names
 * built from the key of the seeded message. Since the window updates asynchronously, steps poll
 * until the expected item or text is there. The last two tests also inspect the body's text
 * document for bold search terms.
 */
#include "ui/quick_actions.h"
#include "ui/shell_fixture.h"

#include <QQuickItem>
#include <QQuickTextDocument>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::findItem;
using test::runTask;
using test::waitFor;

const QString me = test::ShellFixture::me;

// The application over a store holding mail in every folder, started at
// `width` × `height`.
class OpenAnywhereTest : public testing::Test {
protected:
    // Ages count back from the fixture's clock, so a larger minutesAgo means an older message.
    // Messages that share a threadId form one conversation.
    void seed(const QString& remoteId, const QString& subject, const QString& folder, int minutesAgo = 10,
              std::optional<QString> threadId = std::nullopt, bool starred = false)
    {
        runTask(fixture.store->upsertMessage(StoredMessage{
            .accountId = me,
            .remoteId = remoteId,
            .threadId = threadId,
            .fromAddress = QStringLiteral("grace@navy.test"),
            .fromDisplay = QStringLiteral("Grace Hopper"),
            .subject = subject,
            .preview = QStringLiteral("About ") + subject,
            .sentAt = fixture.clock->now().addSecs(-60 * minutesAgo),
            .isStarred = starred,
            .screeningState = vocabulary::screening::accepted,
        }));
        // The stored record names no folder, so any place other than the inbox takes a second call
        // once the message exists.
        if (folder != vocabulary::folder::inbox)
            runTask(fixture.store->setFolder(me, remoteId, folder));
    }

    void launch(int width, int height)
    {
        // Registration has to precede start(), so that the application opens with an account and
        // not without one.
        runTask(fixture.store->registerAccount(me, vocabulary::providerType::imapSmtp));
        window = fixture.start();
        ASSERT_NE(window, nullptr);
        window->resize(width, height);
        // The window system may apply a resize later. Going on at the old width could leave the
        // test looking at the wrong layout.
        ASSERT_TRUE(waitFor([&] { return window->width() == width; }));
    }

    QQuickItem* item(const QString& name) { return findItem(window, name); }

    // An item can exist in the tree while it, or a parent, is hidden; this answers null for both
    // the hidden and the absent one.
    QQuickItem* shownItem(const QString& name)
    {
        QQuickItem* found = item(name);
        return found && found->isVisible() ? found : nullptr;
    }

    // Waits for the reader to show the conversation headed `subject`.
    bool readerShows(const QString& subject)
    {
        // The text is compared at each poll, because the heading may still show the conversation
        // opened before.
        return waitFor([&] {
            QQuickItem* heading = shownItem(QStringLiteral("conversationHeading"));
            return heading && heading->property("text").toString() == subject;
        });
    }

    // For the remote id "kept" this gives the account address, a slash and "kept"; rows put "row:"
    // in front of it and conversation sections "section:".
    static QString keyOf(const QString& remoteId) { return me + QLatin1Char('/') + remoteId; }

    // Types `query` into the command palette, opens its first hit, waits for
    // the reader to show `subject` with a body holding `bodyText` and answers
    // that body's document.
    QTextDocument* openedFromPalette(const QString& query, const QString& subject, const QString& bodyText)
    {
        // Gives the inbox the focus first, so that Ctrl+K starts from the same place however the
        // last step ended.
        item(QStringLiteral("desktopInbox"))->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
        if (!waitFor([&] { return test::popupOpened(window, QStringLiteral("commandPalette")); }))
            return nullptr;
        for (const QChar character : query)
            QTest::keyClick(window, character.toLatin1());
        // Return opens the first hit, so it must not be pressed before there is one.
        if (!waitFor([&] { return shownItem(QStringLiteral("paletteResult:0")) != nullptr; }))
            return nullptr;
        QTest::keyClick(window, Qt::Key_Return);
        if (!readerShows(subject))
            return nullptr;
        QTextDocument* document = nullptr;
        // The body is looked up anew at each poll, since its text can arrive after the heading.
        // The document belongs to the body item, so the caller may use it only while that item
        // lives.
        waitFor([&] {
            QQuickItem* body = shownItem(QStringLiteral("sectionBody"));
            auto* quickDocument = body ? body->property("textDocument").value<QQuickTextDocument*>() : nullptr;
            document = quickDocument ? quickDocument->textDocument() : nullptr;
            return document && document->toPlainText().contains(bodyText);
        });
        return document;
    }

    // The font weight of the last character of the first occurrence of `text`
    // from `from`; -1 when absent.
    static int weightAt(QTextDocument* document, const QString& text, int from = 0)
    {
        // The search ignores case, so "harbour" from 0 stops at an earlier "HARBOUR"; reaching a
        // later one takes a start offset. The cursor found has its position at the end of the
        // match, and charFormat() describes the character before that position, hence the last
        // one.
        const QTextCursor found = document->find(text, from);
        return found.isNull() ? -1 : found.charFormat().fontWeight();
    }

    // Owns the store, the clock and the application. The window pointer below is borrowed from it
    // and stays null until launch().
    test::ShellFixture fixture;
    QQuickWindow* window = nullptr;
};

// One page to visit: the route its navigation entry is named after, the folder the message is
// really kept in, and whether it is starred.
struct FolderCase {
    const char* location;
    QString folder;
    bool starred;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FolderCase. Failures then name the route instead of dumping the bytes of the struct.
void PrintTo(const FolderCase& folderCase, std::ostream* out)
{
    *out << folderCase.location;
}

// OpenAnywhereTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class FolderRowsOpenTest : public OpenAnywhereTest, public testing::WithParamInterface<FolderCase> {};

// A click on a row of a folder page, or on a starred message wherever it is
// kept, opens the message in the reader.
TEST_P(FolderRowsOpenTest, AClickOnARowOpensTheReader)
{
    const FolderCase& page = GetParam();
    const QString subject = QStringLiteral("Kept in ") + page.folder;
    // A decoy, 10 minutes old against 30 for the message under test. A reader that merely opened
    // the newest inbox mail would show the wrong heading.
    seed(QStringLiteral("inbox-1"), QStringLiteral("Still in the inbox"), vocabulary::folder::inbox);
    seed(QStringLiteral("kept"), subject, page.folder, 30, std::nullopt, page.starred);
    launch(1280, 800);

    test::clickNamed(window, QStringLiteral("nav:") + QLatin1String(page.location));
    ASSERT_TRUE(waitFor([&] { return shownItem("row:" + keyOf("kept")) != nullptr; })) << page.location;
    test::clickNamed(window, "row:" + keyOf("kept"));

    EXPECT_TRUE(readerShows(subject)) << page.location;
    // The reader lives on the inbox route, so a click on another page's row leads there even
    // though the message stays in its folder.
    EXPECT_EQ(fixture.application.router().location(), QStringLiteral("/inbox"));
}

// The starred page has no folder of its own, so its case keeps a starred message in the archive.
// The name generator skips the leading slash, turning "/sent" into "sent", because test names may
// not contain one.
INSTANTIATE_TEST_SUITE_P(Pages, FolderRowsOpenTest,
                         testing::Values(FolderCase{"/snoozed", vocabulary::folder::snoozed, false},
                                         FolderCase{"/sent", vocabulary::folder::sent, false},
                                         FolderCase{"/archive", vocabulary::folder::archive, false},
                                         FolderCase{"/trash", vocabulary::folder::trash, false},
                                         FolderCase{"/starred", vocabulary::folder::archive, true}),
                         [](const auto& info) { return std::string(info.param.location + 1); });

TEST_F(OpenAnywhereTest, StarredRowsCarryTheMenuTheUnreadMarkerAndTheStar)
{
    seed(QStringLiteral("s"), QStringLiteral("Starred and unread"), vocabulary::folder::archive, 5, std::nullopt, true);
    launch(1280, 800);
    test::clickNamed(window, QStringLiteral("nav:/starred"));
    const QString rowName = "row:" + keyOf("s");
    ASSERT_TRUE(waitFor([&] { return shownItem(rowName) != nullptr; }));
    // Used only up to the long press. Later steps look the row up by name again, as a change to
    // the message may replace the item.
    QQuickItem* row = item(rowName);
    EXPECT_TRUE(findItem(row, QStringLiteral("unreadMarker"))->isVisible());
    EXPECT_FALSE(row->property("read").toBool());

    // A long press shows the menu, which marks it read.
    const QPoint centre = row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint();
    // The button is held for 1200 ms, beyond Qt's default press-and-hold interval of 800 ms, and
    // released on the same spot so that it is no drag.
    QTest::mousePress(window, Qt::LeftButton, {}, centre);
    QTest::qWait(1200);
    QTest::mouseRelease(window, Qt::LeftButton, {}, centre);
    ASSERT_TRUE(waitFor([&] { return test::popupOpened(window, QStringLiteral("rowMenu")); }));
    test::clickNamed(window, QStringLiteral("menuEntry:read"));
    // The store is checked first and the row afterwards, so a failure tells whether the change was
    // not saved or not shown.
    ASSERT_TRUE(waitFor([&] {
        const auto found = runTask(fixture.store->findMessage(me, QStringLiteral("s")));
        return found && found->isRead;
    }));
    ASSERT_TRUE(waitFor([&] { return item(rowName) && item(rowName)->property("read").toBool(); }));

    // The star takes it off the page.
    test::clickItem(window, findItem(item(rowName), QStringLiteral("rowStar")));
    ASSERT_TRUE(waitFor([&] { return item(rowName) == nullptr; }));
    // Leaving the page must come from the cleared star: the message itself is still in the store.
    EXPECT_FALSE(runTask(fixture.store->findMessage(me, QStringLiteral("s")))->isStarred);
}

TEST_F(OpenAnywhereTest, TheCompactSearchButtonOpensTheSearchPageAndAHitOpensTheReader)
{
    seed(QStringLiteral("inbox-1"), QStringLiteral("Lunch on Friday"), vocabulary::folder::inbox);
    // Archived and ten hours old, so the compact inbox does not list it and only the search can
    // lead to it.
    seed(QStringLiteral("old"), QStringLiteral("Quarterly figures"), vocabulary::folder::archive, 600);
    launch(600, 900);
    ASSERT_TRUE(waitFor([&] { return shownItem(QStringLiteral("compactInbox")) != nullptr; }));

    test::clickNamed(window, QStringLiteral("compactSearch"));
    ASSERT_TRUE(waitFor([&] { return shownItem(QStringLiteral("searchResults")) != nullptr
                                     || shownItem(QStringLiteral("searchField")) != nullptr; }));
    // The stack takes no clicks while the page slides in.
    ASSERT_TRUE(waitFor([&] { return !item(QStringLiteral("compactStack"))->property("busy").toBool(); }));
    EXPECT_TRUE(waitFor([&] { return item(QStringLiteral("searchField"))->hasActiveFocus(); }))
        << "the search page opens with its field ready to type in";
    test::typeInto(window, QStringLiteral("searchField"), QStringLiteral("quarterly"));
    QQuickItem* hit = nullptr;
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* results = shownItem(QStringLiteral("searchResults"));
        // Looks inside the results only, so a row of the same name on another page of the stack
        // cannot be taken for the hit. The pointer is kept outside the lambda for the click that
        // follows.
        hit = results ? findItem(results, "row:" + keyOf("old")) : nullptr;
        return hit != nullptr;
    })) << "typed: " << item(QStringLiteral("searchField"))->property("text").toString().toStdString();
    test::clickItem(window, hit);

    ASSERT_TRUE(waitFor([&] { return shownItem(QStringLiteral("readerPage")) != nullptr; }));
    EXPECT_TRUE(readerShows(QStringLiteral("Quarterly figures")));
}

// The palette finds mail the inbox list does not hold: an archived message,
// and an older member of a conversation whose newest message is listed.
TEST_F(OpenAnywhereTest, APaletteHitOpensWhereverTheMessageIs)
{
    seed(QStringLiteral("archived"), QStringLiteral("Harbour permit"), vocabulary::folder::archive, 300);
    // The three share thread "t" and are 90, 60 and 30 minutes old, so the inbox shows the
    // conversation as one row under the key of t3, the newest.
    seed(QStringLiteral("t1"), QStringLiteral("Boat plans: keel"), vocabulary::folder::inbox, 90, QStringLiteral("t"));
    seed(QStringLiteral("t2"), QStringLiteral("Boat plans: mast"), vocabulary::folder::inbox, 60, QStringLiteral("t"));
    seed(QStringLiteral("t3"), QStringLiteral("Boat plans: sails"), vocabulary::folder::inbox, 30, QStringLiteral("t"));
    launch(1280, 800);
    ASSERT_TRUE(waitFor([&] { return shownItem("row:" + keyOf("t3")) != nullptr; }));

    // Stops at Return and leaves the check of the reader to the caller, as the two searches expect
    // different things. It returns nothing, which the ASSERT macros require.
    const auto searchInPalette = [&](const QString& text) {
        item(QStringLiteral("desktopInbox"))->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
        ASSERT_TRUE(waitFor([&] { return test::popupOpened(window, QStringLiteral("commandPalette")); }));
        for (const QChar character : text)
            QTest::keyClick(window, character.toLatin1());
        ASSERT_TRUE(waitFor([&] { return shownItem(QStringLiteral("paletteResult:0")) != nullptr; }));
        QTest::keyClick(window, Qt::Key_Return);
    };

    searchInPalette(QStringLiteral("harbour"));
    EXPECT_TRUE(readerShows(QStringLiteral("Harbour permit")));

    // Only the oldest subject contains "keel", yet the heading is that of the newest message,
    // "Boat plans: sails". What shows that the hit was honoured is the expanded section of t1
    // below.
    searchInPalette(QStringLiteral("keel"));
    EXPECT_TRUE(readerShows(QStringLiteral("Boat plans: sails")));
    QQuickItem* oldest = nullptr;
    ASSERT_TRUE(waitFor([&] {
        oldest = item("section:" + keyOf("t1"));
        return oldest && oldest->property("expanded").toBool();
    }));
}

// A message opened from a search shows the terms it was found by in bold in
// its body; the mail's own markup stays text and loads nothing.
TEST_F(OpenAnywhereTest, ASearchHitOpensWithItsMatchedTermsMarkedInTheBody)
{
    seed(QStringLiteral("permit"), QStringLiteral("Harbour permit"), vocabulary::folder::inbox, 300);
    // A plain-text body with the term in two spellings, to show that matching ignores case, and an
    // image tag that must come out as literal characters.
    runTask(fixture.store->saveBody(me, QStringLiteral("permit"),
                                    QStringLiteral("The HARBOUR office wrote:\n<img src=\"http://tracker.test/p.png\"> "
                                                   "the harbour permit is ready.")));
    launch(1280, 800);
    ASSERT_TRUE(waitFor([&] { return shownItem("row:" + keyOf("permit")) != nullptr; }));
    QTextDocument* document =
        openedFromPalette(QStringLiteral("harbour"), QStringLiteral("Harbour permit"), QStringLiteral("permit is ready"));
    ASSERT_NE(document, nullptr);

    EXPECT_EQ(weightAt(document, QStringLiteral("HARBOUR")), QFont::Bold);
    // indexOf() is case-sensitive, so it passes over "The HARBOUR" and finds the later "the
    // harbour". Adding 4 skips "the " and starts the search at the second occurrence of the term.
    EXPECT_EQ(weightAt(document, QStringLiteral("harbour"),
                       document->toPlainText().indexOf(QStringLiteral("the harbour")) + 4),
              QFont::Bold);
    // The query was "harbour" alone, so the words after it must keep their normal weight.
    EXPECT_NE(weightAt(document, QStringLiteral("permit is ready")), QFont::Bold);
    EXPECT_TRUE(document->toPlainText().contains(QStringLiteral("<img src=\"http://tracker.test/p.png\">")));
    // The line break may be held as a newline or as the Unicode line separator; either shows that
    // it was not lost.
    EXPECT_TRUE(document->toPlainText().contains(QStringLiteral("wrote:\n")) ||
                document->toPlainText().contains(QStringLiteral("wrote:\u2028")));
}

// In an HTML body the terms are marked in the text, keeping its own styles.
TEST_F(OpenAnywhereTest, AnHtmlHitOpensWithItsMatchedTermsMarkedInTheText)
{
    seed(QStringLiteral("notice"), QStringLiteral("Harbour notice"), vocabulary::folder::inbox, 300);
    // The plain-text argument is empty, so the reader has only the HTML to show.
    runTask(fixture.store->saveBody(me, QStringLiteral("notice"), std::nullopt,
                                    QStringLiteral("<p>The <i>HARBOUR</i> office wrote: &lt;harbour&gt; "
                                                   "the harbour permit is ready.</p>")));
    launch(1280, 800);
    ASSERT_TRUE(waitFor([&] { return shownItem("row:" + keyOf("notice")) != nullptr; }));
    QTextDocument* document =
        openedFromPalette(QStringLiteral("harbour"), QStringLiteral("Harbour notice"), QStringLiteral("permit is ready"));
    ASSERT_NE(document, nullptr);

    EXPECT_EQ(weightAt(document, QStringLiteral("HARBOUR")), QFont::Bold);
    // The term stood inside an italic element; marking it must add bold without dropping that
    // style.
    EXPECT_TRUE(document->find(QStringLiteral("HARBOUR")).charFormat().fontItalic());
    // The escaped brackets are text and not a tag, so the word between them has to survive and be
    // marked like any other.
    EXPECT_EQ(weightAt(document, QStringLiteral("<harbour")), QFont::Bold);
    EXPECT_EQ(weightAt(document, QStringLiteral("the harbour")), QFont::Bold);
    EXPECT_NE(weightAt(document, QStringLiteral("permit is ready")), QFont::Bold);
}

}  // namespace
}  // namespace fenro
