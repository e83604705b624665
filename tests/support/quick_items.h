#pragma once

#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

namespace fenro::test {

// Finds an item by objectName in the visual tree: items made by repeaters
// and loaders are not QObject children of the item that holds them.
inline QQuickItem* findItem(QQuickItem* parent, const QString& name)
{
    for (QQuickItem* child : parent->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

inline QQuickItem* findItem(QQuickWindow* window, const QString& name)
{
    return findItem(window->contentItem(), name);
}

}  // namespace fenro::test
