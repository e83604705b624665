#pragma once

#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <gtest/gtest.h>

namespace fenro::test {

// Finds an item by objectName in the visual tree: items made by repeaters
// and loaders are not QObject children of the item that holds them. Looking
// inside an item that was not found fails the test and finds nothing.
inline QQuickItem* findItem(QQuickItem* parent, const QString& name)
{
    if (!parent) {
        ADD_FAILURE() << "looked for " << name.toStdString() << " inside an item that is not there";
        return nullptr;
    }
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

// The shown item of that name below `parent`: hidden items and what they
// hold are passed over (a list's delegates put aside for reuse, the outgoing
// twin of a view that fades).
inline QQuickItem* findShownItem(QQuickItem* parent, const QString& name)
{
    for (QQuickItem* child : parent->childItems()) {
        if (!child->isVisible())
            continue;
        if (child->objectName() == name)
            return child;
        if (QQuickItem* found = findShownItem(child, name))
            return found;
    }
    return nullptr;
}

inline QQuickItem* findShownItem(QQuickWindow* window, const QString& name)
{
    return findShownItem(window->contentItem(), name);
}

}  // namespace fenro::test
