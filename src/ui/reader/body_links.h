#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace fenro {

// The links of a message body's document, in reading order, for moving
// between them with the keyboard (a text edit offers links to the pointer
// only), drawn in the theme's link colour (a text edit draws them in the
// desktop's, unreadable on a dark theme).
class BodyLinks : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument* document MEMBER document_ NOTIFY documentChanged)
    Q_PROPERTY(QColor color MEMBER color_ NOTIFY documentChanged)

public:
    using QObject::QObject;

    // The link after (or, `backwards`, before) the one starting at `from`;
    // from -1, the first (or last). {start, end, reference}, or an empty map
    // past the last (or first) link.
    Q_INVOKABLE QVariantMap next(int from, bool backwards) const;
    // Gives every link of the document `color`; the edit calls it whenever
    // its text or the colour changes.
    Q_INVOKABLE void paint();

signals:
    void documentChanged();

private:
    QPointer<QQuickTextDocument> document_;
    QColor color_;
    bool painting_ = false;
};

}  // namespace fenro
