/*
 * Checks that names, subjects, previews and file names carrying direction overrides, zero-width
 * characters or folded lines are shown cleaned wherever the window displays them. SetUp stores two
 * messages with the same disguised texts, one accepted and starred, one pending, so that the list
 * pages and the screening page each have something to show. The test walks a table of places in
 * order, each starting from the window state the one before left, looks for the cleaned texts
 * inside a named item, and then scans all visible text for leftovers.
 */
#include "parsers/display_text.h"
#include "quick_actions.h"
#include "shell_fixture.h"

#include <QQuickItem>
#include <gtest/gtest.h>

#include <functional>

namespace fenro {
namespace {

using test::findItem;
using test::findShownItem;
using test::runTask;
using test::waitFor;

const QString me = test::ShellFixture::me;
const QChar rightToLeftOverride(0x202E);

// A sender and a subject that read as something else: the override turns
// "moc.lapyap" into "paypal.com" and "fdp.exe" into "exe.pdf"; the name is
// folded across two header lines. Each place that shows them must show what
// is really there, on one line.
const QString disguisedName = QStringLiteral("Support\r\n ") + rightToLeftOverride + QStringLiteral("moc.lapyap");
const QString disguisedSubject = QStringLiteral("invoice ") + rightToLeftOverride + QStringLiteral("fdp.exe");
// Holds a zero-width space and a pair of isolate marks (U+2066 opens, U+2069 closes). Removing the
// three leaves exactly "Pay now today", with no space added or lost.
const QString disguisedPreview = QStringLiteral("Pay") + QChar(0x200B) + QStringLiteral(" now ") + QChar(0x2066)
                                 + QStringLiteral("today") + QChar(0x2069);
// The line break and the space after it come out as one space and the override vanishes, while the
// letters keep their stored order: "moc.lapyap", not the reversed reading.
const QString shownName = QStringLiteral("Support moc.lapyap");
const QString shownSubject = QStringLiteral("invoice fdp.exe");
const QString shownPreview = QStringLiteral("Pay now today");

bool hidesText(const QString& text)
{
    // Whole code points are tested, because some format characters lie beyond U+FFFF and a QChar
    // would see only half of a surrogate pair.
    const QList<uint> characters = text.toUcs4();
    return std::any_of(characters.begin(), characters.end(),
                       [](uint character) { return isHiddenFormatCharacter(character); });
}

class DisguisedNamesTest : public testing::Test {
protected:
    void SetUp() override
    {
        runTask(fixture.store->registerAccount(me, vocabulary::providerType::imapSmtp));
        // Message 1 feeds the inbox, reader, forward and starred places, message 2 the screening
        // card.
        put("1", QStringLiteral("support@z.test"), vocabulary::screening::accepted);
        put("2", QStringLiteral("stranger@z.test"), vocabulary::screening::pending);
        runTask(fixture.store->saveBody(me, "1", QStringLiteral("Please pay."), std::nullopt));
        // No space before the override, unlike in the subject: the cleaned file name is
        // "invoicefdp.exe", so finding it in the reader cannot be a match on "invoice fdp.exe".
        runTask(fixture.store->saveAttachments(
            me, "1", {{.id = "a", .filename = QStringLiteral("invoice") + rightToLeftOverride + "fdp.exe", .size = 10}}));
        runTask(fixture.mail().ensureRestored());
        window = fixture.start();
        ASSERT_NE(window, nullptr);
        window->resize(1300, 800);
    }

    void put(const QString& remoteId, const QString& address, const QString& screening)
    {
        const bool accepted = screening == vocabulary::screening::accepted;
        // The remote id doubles as the age in minutes: "2" gives 120 seconds before the fixture's
        // clock. It has to be numeric, as toInt() yields 0 for other text.
        runTask(fixture.store->upsertMessage(StoredMessage{
            .accountId = me,
            .remoteId = remoteId,
            .fromAddress = address,
            .fromDisplay = disguisedName,
            .subject = disguisedSubject,
            .preview = disguisedPreview,
            .sentAt = fixture.clock->now().addSecs(-60 * remoteId.toInt()),
            .isStarred = accepted,
            .screeningState = screening,
        }));
    }

    // The texts the visible items below `item` show, typed or placeholder.
    static void collectTexts(QQuickItem* item, QStringList& texts)
    {
        // Walks the visual tree and skips a hidden item with everything below it. The starting
        // item's own text is not read, only that of its descendants.
        for (QQuickItem* child : item->childItems()) {
            if (!child->isVisible())
                continue;
            for (const char* property : {"text", "placeholderText"}) {
                // Properties are read by name, so any item type works; one without the property
                // gives an invalid value, which the type check drops.
                const QVariant value = child->property(property);
                if (value.typeId() == QMetaType::QString && !value.toString().isEmpty())
                    texts << value.toString();
            }
            collectTexts(child, texts);
        }
    }

    QStringList shownTexts(QQuickItem* below) const
    {
        QStringList texts;
        // A null item gives an empty list, so placeShows() simply returns false and can be polled
        // until the place appears.
        if (below)
            collectTexts(below, texts);
        return texts;
    }

    // Whether the shown item named `place` holds a text with `expected` in it.
    bool placeShows(const QString& place, const QString& expected) const
    {
        const QStringList texts = shownTexts(findShownItem(window, place));
        // A substring is enough, so a place may put other words around the expected text.
        return std::any_of(texts.begin(), texts.end(), [&](const QString& text) { return text.contains(expected); });
    }

    void click(const QString& name)
    {
        ASSERT_TRUE(waitFor([&] { return findShownItem(window, name) != nullptr; })) << name.toStdString();
        test::clickItem(window, findShownItem(window, name));
    }

    test::ShellFixture fixture;
    QQuickWindow* window = nullptr;
};

// Every place a name, subject, preview or file name is shown: a list row, the
// reader, the quick reply's hint, the screening card, the command palette's
// results, a folder page and a forwarded message's quote.
TEST_F(DisguisedNamesTest, EveryPlaceShowsWhatIsReallyThere)
{
    // Each entry has a label for failure messages, a step that brings the place up, the name of
    // the item to search and the texts to find there. Reordering needs care: the reader entry
    // clicks a row of the inbox opened before it, and the forward entry clicks a button in that
    // reader.
    const struct {
        const char* place;
        std::function<void()> open;
        QString item;
        QStringList expected;
    } places[] = {
        {"inbox row",
         [&] { fixture.application.router().go(QStringLiteral("/inbox")); },
         "row:" + me + "/1",
         {shownName, shownSubject, shownPreview}},
        {"reader",
         [&] { click("row:" + me + "/1"); },
         QStringLiteral("readerPane"),
         {shownName, shownSubject, QStringLiteral("invoicefdp.exe"), QStringLiteral("Reply to ") + shownName + "…"}},
        {"forward quote",
         [&] { click(QStringLiteral("forwardShown")); },
         QStringLiteral("composerSheet"),
         {QStringLiteral("Fwd: ") + shownSubject, QStringLiteral("From: ") + shownName + " <support@z.test>",
          QStringLiteral("Subject: ") + shownSubject}},
        {"screening card",
         [&] {
             // Sent because the entry before this one leaves the composer sheet open.
             QTest::keyClick(window, Qt::Key_Escape);
             fixture.application.router().go(QStringLiteral("/screening"));
         },
         QStringLiteral("senderCard:stranger@z.test"),
         {shownName, shownSubject, shownPreview}},
        {"command palette",
         [&] {
             fixture.application.router().go(QStringLiteral("/inbox"));
             // A failed assertion leaves only this lambda, which is enough to keep the next line
             // from using a null item.
             ASSERT_TRUE(waitFor([&] { return findShownItem(window, QStringLiteral("desktopInbox")) != nullptr; }));
             findShownItem(window, QStringLiteral("desktopInbox"))->forceActiveFocus();
             QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
             // Typed one key at a time. The query is the part of the subject that stands before
             // the override, so it holds no disguised character itself.
             for (const QChar character : QStringLiteral("invoice"))
                 QTest::keyClick(window, character.toLatin1());
         },
         QStringLiteral("paletteResult:0"),
         {shownName, QStringLiteral("fdp.exe")}},
        {"folder page",
         [&] {
             // Sent because the palette is still open from the entry before.
             QTest::keyClick(window, Qt::Key_Escape);
             fixture.application.router().go(QStringLiteral("/starred"));
         },
         "row:" + me + "/1",
         {shownName, shownSubject}},
    };
    for (const auto& place : places) {
        // Adds the place's label to every failure reported in this round.
        SCOPED_TRACE(place.place);
        place.open();
        // Polled, since a page may still be filling in; the failure message lists what the item
        // shows at that point.
        for (const QString& expected : place.expected)
            EXPECT_TRUE(waitFor([&] { return placeShows(place.item, expected); }))
                << expected.toStdString() << " not among "
                << shownTexts(findShownItem(window, place.item)).join(" | ").toStdString();
        // Covers the whole window, not just the named item, once the place has had its time to
        // appear. The carriage return is tested separately from the hidden characters; a line feed
        // alone passes, as in a quote of several lines.
        for (const QString& text : shownTexts(window->contentItem()))
            EXPECT_FALSE(hidesText(text) || text.contains(QLatin1Char('\r'))) << text.toStdString();
    }
}

}  // namespace
}  // namespace fenro
