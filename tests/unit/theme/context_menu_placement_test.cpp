#include "ui/theme/context_menu_placement.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

struct PlacementCase {
    const char* why;
    QPointF pointer;
    double height;
    QPointF expected;
};

TEST(ContextMenuPlacement, KeepsTheMenuInsideTheOverlay)
{
    const QSizeF overlay(1200, 800);
    // Four entries and a separator: 4 * 34 + 9 + 16 = 161 high.
    ASSERT_EQ(contextMenuHeight(4, 1), 161);
    const PlacementCase cases[] = {
        {"room on every side: at the pointer", {100, 100}, 161, {100, 100}},
        {"10 from the right edge: right edge 12 inside", {1190, 100}, 161, {1200 - 248 - 12, 100}},
        {"exactly touching the right margin stays", {1200 - 248 - 12, 100}, 161, {1200 - 248 - 12, 100}},
        {"near the bottom: above the pointer", {100, 750}, 161, {100, 750 - 161}},
        {"exactly touching the bottom margin stays", {100, 800 - 12 - 161}, 161, {100, 800 - 12 - 161}},
        {"taller than the room above: clamped to 12", {100, 150}, 700, {100, 12}},
        {"bottom-right corner flips both ways", {1195, 790}, 161, {940, 790 - 161}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(contextMenuPlacement(c.pointer, overlay, c.height), c.expected) << c.why;
}

}  // namespace
}  // namespace fenro
