#pragma once

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace fenro {

// Geometry of the floating context menu.
namespace contextMenu {
constexpr double width = 248;
constexpr double rowHeight = 34;
constexpr double dividerHeight = 9;
constexpr double verticalPadding = 16;  // above the first entry and below the last, together
constexpr double edgeMargin = 12;
}  // namespace contextMenu

// The height of a menu of `rows` entries and `dividers` separator lines.
double contextMenuHeight(int rows, int dividers);

// Where the menu's top-left corner goes for a pointer at `pointer` in an
// overlay of `overlay` size: at the pointer, flipped left when it would pass
// the right margin, and ending at the pointer when its height would pass the
// bottom margin.
QPointF contextMenuPlacement(QPointF pointer, QSizeF overlay, double menuHeight);

// The placement rule for the menu drawn in QML.
class ContextMenuPlacement : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(MenuPlacement)
    QML_SINGLETON
    Q_PROPERTY(qreal menuWidth READ menuWidth CONSTANT)
    Q_PROPERTY(qreal rowHeight READ rowHeight CONSTANT)
    Q_PROPERTY(qreal dividerHeight READ dividerHeight CONSTANT)
    Q_PROPERTY(qreal verticalPadding READ verticalPadding CONSTANT)

public:
    using QObject::QObject;

    qreal menuWidth() const { return contextMenu::width; }
    qreal rowHeight() const { return contextMenu::rowHeight; }
    qreal dividerHeight() const { return contextMenu::dividerHeight; }
    qreal verticalPadding() const { return contextMenu::verticalPadding; }
    // `entries` as the menu takes them: [{value, label, icon, keys, divider}].
    Q_INVOKABLE QPointF place(qreal x, qreal y, qreal overlayWidth, qreal overlayHeight,
                              const QVariantList& entries) const;
};

}  // namespace fenro
