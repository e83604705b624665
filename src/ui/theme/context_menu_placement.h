#pragma once

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

namespace fenro {

// Geometry of the floating context menu.
namespace contextMenu {
constexpr double width = 248;
constexpr double rowHeight = 38;
constexpr double verticalPadding = 16;
constexpr double edgeMargin = 12;
}  // namespace contextMenu

// Where the menu's top-left corner goes for a pointer at `pointer` in an
// overlay of `overlay` size: at the pointer, flipped left when it would pass
// the right margin, and above the pointer when its estimated height (every
// entry, separators included) would pass the bottom margin.
QPointF contextMenuPlacement(QPointF pointer, QSizeF overlay, int entryCount);

// The placement rule for the menu drawn in QML.
class ContextMenuPlacement : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(MenuPlacement)
    QML_SINGLETON
    Q_PROPERTY(qreal menuWidth READ menuWidth CONSTANT)

public:
    using QObject::QObject;

    qreal menuWidth() const { return contextMenu::width; }
    Q_INVOKABLE QPointF place(qreal x, qreal y, qreal overlayWidth, qreal overlayHeight, int entryCount) const;
};

}  // namespace fenro
