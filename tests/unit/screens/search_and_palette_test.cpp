/*
 * Drives the search page and the command palette with a search function whose answers the test
 * releases by hand. Setting text records a request in search.asked; search.answer(i, rows)
 * completes request i, and the events are drained before rows and status are read. Because
 * requests can be answered out of order, the tests can show that a late answer to older text
 * changes nothing. The last test calls the fuzzy matcher directly, without a view model.
 */
#include "ui/palette/command_palette_view_model.h"
#include "ui/search/search_view_model.h"
#include "support/run_task.h"
#include "support/text_search.h"
#include "unit/screens/controlled_search.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::ControlledSearch;
using test::drainEvents;

TEST(SearchViewModel, BlankTextAsksNothingAndShowsNothing)
{
    ControlledSearch search;
    SearchViewModel page;
    page.setSearch(search.function());
    // Spaces alone count as no text, so no request is recorded and the status stays "idle" rather
    // than "empty".
    page.setText("   ");
    EXPECT_TRUE(search.asked.empty());
    EXPECT_EQ(page.status(), "idle");
}

TEST(SearchViewModel, SearchesTheTextAsTypedAndShowsOnlyTheLatestAnswer)
{
    ControlledSearch search;
    SearchViewModel page;
    page.setSearch(search.function());
    page.setText("inv");
    page.setText("invoice ");
    ASSERT_EQ(search.asked.size(), 2u);
    // The trailing space makes no difference to the query: "invoice " asks the same as "invoice".
    // Both keystrokes did ask, so index 0 is "inv" and index 1 is the current text.
    EXPECT_EQ(search.asked[1].query, test::queryOf("invoice"));
    EXPECT_EQ(search.asked[1].query.scope, SearchScope::everywhere) << "the page searches every folder";
    EXPECT_EQ(page.status(), "searching");

    // The newer request is answered first, with no rows. That gives "empty", which is a different
    // status from "idle" for a page with no text.
    search.answer(1, {});
    drainEvents();
    EXPECT_EQ(page.status(), "empty");
    // Three rows for "inv" arrive after the answer for "invoice". If they were taken, the status
    // would change and the row count would be 3.
    search.answer(0, ControlledSearch::messages(3));
    drainEvents();
    EXPECT_EQ(page.status(), "empty") << "the older answer must be dropped";
    EXPECT_EQ(page.results()->rowCount(), 0);

    page.setText("");
    EXPECT_EQ(page.status(), "idle");
}

// While the user types on, the last query's hits stay listed; a row the
// next answer holds again stays the same row, so a click on it still counts.
TEST(SearchViewModel, RowsFoundAgainByTheNextKeystrokeStayInPlace)
{
    ControlledSearch search;
    SearchViewModel page;
    page.setSearch(search.function());
    page.setText("quar");
    search.answer(0, ControlledSearch::messages(2));
    drainEvents();
    // Both spies start after the first two rows are in, so they record only what the second query
    // does to the list.
    QSignalSpy removed(page.results(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(page.results(), &QAbstractItemModel::modelReset);

    page.setText("quarterly");
    EXPECT_EQ(page.results()->rowCount(), 2) << "the earlier hits stay up while the next query runs";
    // This answer holds one row where the list has two, so the model has to remove one row and
    // leave the other untouched.
    search.answer(1, ControlledSearch::messages(1));
    drainEvents();
    EXPECT_EQ(page.results()->rowCount(), 1);
    ASSERT_EQ(removed.size(), 1);
    // Argument 1 of rowsRemoved is the first removed row. Going from rows 0 and 1 to row 0 alone
    // must report 1; a model reset would give the same count but lose the identity of the row that
    // stays.
    EXPECT_EQ(removed[0][1].toInt(), 1) << "only the row no longer found goes";
    EXPECT_EQ(reset.size(), 0);

    // Unlike a query that is still running, text that fails to parse clears the list at once, with
    // no answer and no event loop turn needed.
    page.setText("frm:x");
    EXPECT_EQ(page.results()->rowCount(), 0) << "a query that cannot be read lists nothing";
}

TEST(SearchViewModel, ShowsWhyATextCannotBeReadWithoutSearching)
{
    ControlledSearch search;
    SearchViewModel page;
    page.setSearch(search.function());
    // Each text fails while being parsed, so the error is there right after setText. The check
    // after the loop covers both texts: neither reached the search function.
    for (const auto& [text, error] : std::vector<std::pair<QString, QString>>{
             {"\"budget review", "Unclosed quote"},
             {"frm:ann", "Unknown operator 'frm:' — did you mean from:?"},
         }) {
        page.setText(text);
        EXPECT_EQ(page.status(), "invalid");
        EXPECT_EQ(page.error(), error);
    }
    EXPECT_TRUE(search.asked.empty());
}

TEST(SearchViewModel, PagesOnWhileAFullPageCameBackAndSaysSo)
{
    ControlledSearch search;
    SearchViewModel page;
    page.setSearch(search.function());
    page.setText("report");
    ASSERT_EQ(search.asked.size(), 1u);
    EXPECT_EQ(search.asked[0].limit, 50);
    // Exactly as many rows as the limit means there may be more: 50 rows for a limit of 50 gives
    // "50+ results" and allows another load.
    search.answer(0, ControlledSearch::messages(50));
    drainEvents();
    EXPECT_EQ(page.countText(), "50+ results");
    ASSERT_TRUE(page.canLoadMore());

    page.loadMore();
    ASSERT_EQ(search.asked.size(), 2u);
    // Loading more repeats the query with a larger limit instead of asking for an offset, so the
    // next answer holds the earlier rows as well.
    EXPECT_EQ(search.asked[1].limit, 100);
    // 73 rows are fewer than the 100 asked for, so the answer is complete: the plus sign goes and
    // a further loadMore sends no request.
    search.answer(1, ControlledSearch::messages(73));
    drainEvents();
    EXPECT_EQ(page.results()->rowCount(), 73);
    EXPECT_EQ(page.countText(), "73 results");
    EXPECT_FALSE(page.canLoadMore());
    page.loadMore();
    EXPECT_EQ(search.asked.size(), 2u) << "a short page is the whole answer";
}

TEST(SearchViewModel, RowsNameTheirFolderAndMarkTheMatchedTermsInEscapedText)
{
    ControlledSearch search;
    SearchViewModel page;
    page.setSearch(search.function());
    // The free word is marked in the subject and the from: term in the sender, so one query covers
    // both markup roles.
    page.setText("budget from:ann");
    ControlledSearch::Answer found = ControlledSearch::messages(1);
    found[0].folder = "ARCHIVE";
    // The sender's own tags must come out as visible text. The only live tags in the results are
    // the ones added around matches.
    found[0].message.fromDisplay = "Ann <b>Lee</b>";
    found[0].message.subject = "Review of the BUDGET & plan";
    search.answer(0, found);
    drainEvents();
    const QModelIndex row = page.results()->index(0);
    EXPECT_EQ(row.data(SearchResultsModel::FolderRole).toString(), "Archive");
    // Matching ignores case but keeps the letters of the message: "budget" marks "BUDGET".
    EXPECT_EQ(row.data(SearchResultsModel::SubjectMarkupRole).toString(), "Review of the <b>BUDGET</b> &amp; plan");
    EXPECT_EQ(row.data(SearchResultsModel::SenderMarkupRole).toString(), "<b>Ann</b> &lt;b&gt;Lee&lt;/b&gt;");
}

// Wires a palette to the hand-driven search and records what it opens. The search is declared
// before the palette, so it is still there while the palette is destroyed.
class CommandPaletteTest : public testing::Test {
protected:
    void SetUp() override
    {
        palette.setSearch(search.function());
        // Stands in for opening a message: keeps its id and the matched terms passed along with
        // it.
        palette.setOpen([this](const StoredMessage& message, const std::vector<QString>& matched) {
            opened.push_back(message.remoteId);
            openedWith = matched;
        });
    }

    ControlledSearch search;
    CommandPaletteViewModel palette;
    std::vector<QString> opened;
    std::vector<QString> openedWith;
};

TEST_F(CommandPaletteTest, KeepsFourAnswersAndClampsTheSelection)
{
    palette.setText(" rent ");
    ASSERT_EQ(search.asked.size(), 1u);
    EXPECT_EQ(search.asked[0].query, test::queryOf("rent"));
    search.answer(0, ControlledSearch::messages(10));
    drainEvents();
    // Ten rows came back and four are kept, so the last valid selection in this test is 3.
    ASSERT_EQ(palette.results()->rowCount(), 4);

    struct Step {
        int delta;
        int selected;
    };
    // The selection starts at 0 and stops at both ends instead of wrapping: -1 stays at 0, three
    // steps reach 3, a fourth stays there, and -1 gives 2. The move still returns true when it is
    // clamped, because there are rows.
    for (const Step step : {Step{-1, 0}, Step{1, 1}, Step{1, 2}, Step{1, 3}, Step{1, 3}, Step{-1, 2}}) {
        EXPECT_TRUE(palette.moveSelection(step.delta));
        EXPECT_EQ(palette.selectedIndex(), step.selected);
    }
    QSignalSpy closed(&palette, &CommandPaletteViewModel::closed);
    palette.openSelected();
    // Index 2 is the third message, whose id is "2" because the generated ids count from zero. No
    // command row comes before it for this text.
    EXPECT_EQ(opened, std::vector<QString>{"2"});
    EXPECT_EQ(openedWith, std::vector<QString>{"rent"});
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed[0][0].toString(), "me@x.test/2");
}

TEST_F(CommandPaletteTest, DropsAnswersToOlderKeystrokes)
{
    palette.setText("re");
    palette.setText("rent");
    search.answer(1, ControlledSearch::messages(1));
    drainEvents();
    // If the older answer were taken, its six rows would be cut to four and replace the single row
    // for "rent".
    search.answer(0, ControlledSearch::messages(6));
    drainEvents();
    EXPECT_EQ(palette.results()->rowCount(), 1);
}

TEST_F(CommandPaletteTest, ClearingRemovesTheRowsAndEnterThenDoesNothing)
{
    palette.setText("rent");
    search.answer(0, ControlledSearch::messages(2));
    drainEvents();
    // Moves off the first row so that the 0 checked below shows a reset and not just the starting
    // value.
    palette.moveSelection(1);
    palette.setText("  ");
    EXPECT_EQ(search.asked.size(), 1u) << "spaces start no search";
    EXPECT_FALSE(palette.hasResults());
    EXPECT_EQ(palette.selectedIndex(), 0);
    EXPECT_FALSE(palette.moveSelection(1)) << "arrows go on to the field without results";
    palette.openSelected();
    EXPECT_TRUE(opened.empty());
}

TEST_F(CommandPaletteTest, AnAnswerArrivingAfterCloseIsDropped)
{
    palette.setText("rent");
    // The request for "rent" is still open here, so its answer reaches a palette that has already
    // been closed.
    palette.close();
    search.answer(0, ControlledSearch::messages(2));
    drainEvents();
    EXPECT_FALSE(palette.hasResults());
    // With the answer dropped there is no row 0, and the open callback must not run.
    palette.openAt(0);
    EXPECT_TRUE(opened.empty());
}

TEST_F(CommandPaletteTest, OffersMatchingCommandsAboveTheMessagesAndRunsTheChosenOne)
{
    palette.setText("arch");
    search.answer(0, ControlledSearch::messages(2));
    drainEvents();
    // Stops the test before the entries 0 and 1 are read if fewer than two commands match.
    ASSERT_GE(palette.commandCount(), 2);
    const QVariantMap first = palette.commandList()[0].toMap();
    EXPECT_EQ(first["label"], "Archive");
    EXPECT_EQ(first["section"], "Conversation");
    EXPECT_EQ(first["keys"].toStringList(), QStringList{"E"});
    EXPECT_EQ(palette.commandList()[1].toMap()["label"], "Go to Archive");

    // One selection runs down the commands into the messages and back.
    const int commands = palette.commandCount();
    // Command rows come first in the shared numbering. With two commands, 0 and 1 are commands and
    // 2 is the first message, so as many steps as there are commands land just past them.
    for (int step = 0; step < commands; ++step)
        palette.moveSelection(1);
    EXPECT_EQ(palette.selectedIndex(), commands);
    // One large negative step goes back to 0, the "Archive" command, which is what openSelected
    // then runs.
    palette.moveSelection(-commands);
    QSignalSpy chosen(&palette, &CommandPaletteViewModel::actionChosen);
    QSignalSpy closed(&palette, &CommandPaletteViewModel::closed);
    palette.openSelected();
    ASSERT_EQ(chosen.count(), 1);
    // The signal carries the action as an int. Choosing a command closes the palette but leaves
    // the message callback alone.
    EXPECT_EQ(chosen[0][0].toInt(), static_cast<int>(InboxAction::archive));
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(opened.empty());
}

TEST(PaletteCommands, FuzzyMatchingPrefersWordStartsAndRuns)
{
    // The letters must appear in the label in order, whatever their case. "gtd" takes the first
    // letters of "Go to Drafts", while "archives" fails on "Archive" for want of an s.
    const struct {
        const char* query;
        const char* label;
        bool matches;
    } cases[] = {
        {"arch", "Archive", true},   {"ARCH", "Go to Archive", true}, {"gtd", "Go to Drafts", true},
        {"mau", "Mark as unread", true}, {"xyz", "Archive", false},  {"archives", "Archive", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fuzzyScore(QString::fromLatin1(c.query), QString::fromLatin1(c.label)).has_value(), c.matches)
            << c.query << " in " << c.label;
    // Both labels match, so both scores can be dereferenced. "Archive" has the letters in one run
    // from its start; the other label has them scattered over several words.
    EXPECT_GT(*fuzzyScore("arch", "Archive"), *fuzzyScore("arch", "Mark as read, choose"));
    EXPECT_TRUE(matchingCommands("   ", 5).empty());
    const auto sync = matchingCommands("sync", 5);
    ASSERT_FALSE(sync.empty());
    EXPECT_EQ(sync.front().kind, PaletteCommandKind::syncNow);
    for (const PaletteCommand& command : paletteCommands())
        EXPECT_FALSE(command.label.isEmpty());
}

}  // namespace
}  // namespace fenro
