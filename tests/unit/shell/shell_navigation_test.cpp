/*
 * Checks the shell's navigation rules: the width at which the sidebar replaces the compact bar,
 * which destination a location highlights, and when a count is shown.
 */
#include "ui/shell/shell_navigation.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

TEST(ShellLayout, SwitchesToTheSidebarAtExactly1000)
{
    EXPECT_FALSE(usesDesktopLayout(999));
    // The width is not rounded: 999.5 is still below the limit, and 1000 itself is already on the
    // desktop side.
    EXPECT_FALSE(usesDesktopLayout(999.5));
    EXPECT_TRUE(usesDesktopLayout(1000));
    EXPECT_TRUE(usesDesktopLayout(1600));
}

TEST(ShellNavigation, CompactBarHighlightsTheFirstDestinationStartingTheLocation)
{
    const std::pair<QString, int> cases[] = {
        {"/inbox", 0},  {"/screening", 1}, {"/drafts", 2}, {"/settings", 3},
        // Folders without a destination of their own fall back to the Inbox.
        {"/starred", 0}, {"/snoozed", 0},  {"/trash", 0},  {"/", 0},
    };
    for (const auto& [location, index] : cases)
        EXPECT_EQ(compactIndexFor(location), index) << location.toStdString();
}

TEST(ShellNavigation, SidebarSelectsByPrefixAndCountsOnlyFromOne)
{
    const auto& items = sidebarDestinations();
    // The checks below index up to item 4, so a shorter list has to stop the test here.
    ASSERT_EQ(items.size(), 8u);
    EXPECT_TRUE(isSelected(items[0], QStringLiteral("/inbox")));
    EXPECT_FALSE(isSelected(items[0], QStringLiteral("/screening")));
    EXPECT_EQ(items[0].count, NavCount::unread);
    EXPECT_EQ(items[2].count, NavCount::screening);
    EXPECT_TRUE(items[4].gapBefore) << "a gap sits before Starred";

    // Zero and negative counts give no value at all, so no badge appears; 1 is the smallest number
    // shown.
    EXPECT_EQ(shownCount(0), std::nullopt);
    EXPECT_EQ(shownCount(-1), std::nullopt);
    EXPECT_EQ(shownCount(1), 1);
}

}  // namespace
}  // namespace fenro
