#include "ui/theme/context_menu_placement.h"

#include <algorithm>

namespace fenro {

QPointF contextMenuPlacement(QPointF pointer, QSizeF overlay, int entryCount)
{
    using namespace contextMenu;
    double x = pointer.x();
    if (x + width > overlay.width() - edgeMargin)
        x = overlay.width() - width - edgeMargin;

    const double estimatedHeight = entryCount * rowHeight + verticalPadding;
    double y = pointer.y();
    if (y + estimatedHeight > overlay.height() - edgeMargin)
        y = std::clamp(y - estimatedHeight, edgeMargin, std::max(edgeMargin, overlay.height()));
    return {x, y};
}

QPointF ContextMenuPlacement::place(qreal x, qreal y, qreal overlayWidth, qreal overlayHeight, int entryCount) const
{
    return contextMenuPlacement({x, y}, {overlayWidth, overlayHeight}, entryCount);
}

}  // namespace fenro
