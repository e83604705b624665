#include "ui/theme/context_menu_placement.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

struct PlacementCase {
    const char* why;
    QPointF pointer;
    int entries;
    QPointF expected;
};

TEST(ContextMenuPlacement, KeepsTheMenuInsideTheOverlay)
{
    const QSizeF overlay(1200, 800);
    // Four entries: 4 * 38 + 16 = 168 high.
    const PlacementCase cases[] = {
        {"room on every side: at the pointer", {100, 100}, 4, {100, 100}},
        {"10 from the right edge: right edge 12 inside", {1190, 100}, 4, {1200 - 248 - 12, 100}},
        {"exactly touching the right margin stays", {1200 - 248 - 12, 100}, 4, {1200 - 248 - 12, 100}},
        {"near the bottom: above the pointer", {100, 750}, 4, {100, 750 - 168}},
        {"exactly touching the bottom margin stays", {100, 800 - 12 - 168}, 4, {100, 800 - 12 - 168}},
        {"taller than the room above: clamped to 12", {100, 150}, 20, {100, 12}},
        {"bottom-right corner flips both ways", {1195, 790}, 4, {940, 790 - 168}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(contextMenuPlacement(c.pointer, overlay, c.entries), c.expected) << c.why;
}

}  // namespace
}  // namespace fenro
