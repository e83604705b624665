/*
 * Works out a context menu's height from its entries and a top-left corner that respects the
 * overlay's margins.
 */
#include "ui/theme/context_menu_placement.h"

#include <algorithm>

namespace fenro {

double contextMenuHeight(int rows, int dividers)
{
    using namespace contextMenu;
    return rows * rowHeight + dividers * dividerHeight + verticalPadding;
}

QPointF contextMenuPlacement(QPointF pointer, QSizeF overlay, double menuHeight)
{
    using namespace contextMenu;
    double x = pointer.x();
    // In an overlay 1000 wide, a pointer at 900 would end the menu at 1148, past 988, so x becomes
    // 740.
    if (x + width > overlay.width() - edgeMargin)
        x = overlay.width() - width - edgeMargin;

    double y = pointer.y();
    // The inner max keeps clamp's upper bound from falling below its lower one, which std::clamp
    // requires; a menu too tall to fit above the pointer starts at the top margin.
    if (y + menuHeight > overlay.height() - edgeMargin)
        y = std::clamp(y - menuHeight, edgeMargin, std::max(edgeMargin, overlay.height()));
    return {x, y};
}

QPointF ContextMenuPlacement::place(qreal x, qreal y, qreal overlayWidth, qreal overlayHeight,
                                    const QVariantList& entries) const
{
    int dividers = 0;
    for (const QVariant& entry : entries)
        dividers += entry.toMap().value(QStringLiteral("divider")).toBool() ? 1 : 0;
    // Dividers arrive in the same list as the rows, so they are taken out here.
    const auto rows = static_cast<int>(entries.size()) - dividers;
    return contextMenuPlacement({x, y}, {overlayWidth, overlayHeight}, contextMenuHeight(rows, dividers));
}

}  // namespace fenro
