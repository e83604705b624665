/*
 * Checks how the inbox keeps its keyboard position and its checked rows while the list under it
 * changes. The cursor works on row keys, not indexes, and learns the list order from follow, which
 * has to come before any move. Actions read targets: the checked rows if there are some, otherwise
 * the current one.
 */
#include "ui/inbox/inbox_cursor.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

const QStringList fiveRows{"a", "b", "c", "d", "e"};

TEST(InboxCursor, MovesInsideTheListAndStartsAtTheTop)
{
    InboxCursor cursor;
    cursor.follow(fiveRows);
    // Following a list picks no row, so an action at this point has no target; the first move
    // lands on the top row.
    EXPECT_EQ(cursor.current(), "");
    EXPECT_TRUE(cursor.targets().isEmpty());
    cursor.move(1);
    EXPECT_EQ(cursor.current(), "a");
    cursor.move(-1);
    EXPECT_EQ(cursor.current(), "a");
    cursor.move(3);
    EXPECT_EQ(cursor.current(), "d");
    cursor.move(5);
    EXPECT_EQ(cursor.current(), "e");
    // A key that is not in the list is ignored and "e" stays current.
    cursor.setCurrent("gone");
    EXPECT_EQ(cursor.current(), "e");
    EXPECT_EQ(cursor.targets(), QStringList{"e"});
}

TEST(InboxCursor, TheRowThatTakesTheCurrentOnesPlaceBecomesCurrent)
{
    const struct {
        const char* why;
        QString current;
        QStringList after;
        QString expected;
    } cases[] = {
        {"archived in the middle: the next one", "c", {"a", "b", "d", "e"}, "d"},
        {"archived at the end: the one above", "e", {"a", "b", "c", "d"}, "d"},
        {"new mail above: it stays", "c", {"new", "a", "b", "c", "d", "e"}, "c"},
        {"new mail above as it leaves: still the next", "c", {"new", "a", "b", "d", "e"}, "d"},
        {"it and the next leave together: the one after", "c", {"a", "b", "e"}, "e"},
        {"list emptied: none", "c", {}, ""},
    };
    for (const auto& c : cases) {
        InboxCursor cursor;
        cursor.follow(fiveRows);
        cursor.setCurrent(c.current);
        // The second follow is compared with the order of the first: after "c" came "d" and "e",
        // so in {a, b, e} the place goes to "e".
        cursor.follow(c.after);
        EXPECT_EQ(cursor.current(), c.expected) << c.why;
    }
}

TEST(InboxCursor, ChecksByToggleExtensionAndRangeAndDropsWhatLeft)
{
    InboxCursor cursor;
    cursor.follow(fiveRows);
    cursor.setCurrent("b");
    cursor.toggleChecked();
    cursor.extend(1);
    EXPECT_EQ(cursor.current(), "c");
    EXPECT_EQ(cursor.checked(), QStringList({"b", "c"}));
    cursor.toggleChecked();
    EXPECT_EQ(cursor.checked(), QStringList{"b"});
    cursor.setCurrent("e");
    // Checks the span from the current row "e" up to "c" and keeps the earlier check on "b".
    cursor.checkThrough("c");
    EXPECT_EQ(cursor.current(), "c");
    // Listed in list order, whatever the order of checking.
    EXPECT_EQ(cursor.targets(), QStringList({"b", "c", "d", "e"}));

    cursor.follow({"a", "c", "e"});
    EXPECT_EQ(cursor.checked(), QStringList({"c", "e"}));
    cursor.clearChecked();
    // With no checks left, the target falls back to the current row.
    EXPECT_EQ(cursor.targets(), QStringList{"c"});
}

}  // namespace
}  // namespace fenro
