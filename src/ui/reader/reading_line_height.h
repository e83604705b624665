#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QtQml/qqmlregistration.h>

namespace fenro {

// Spaces the lines of a text edit's document at `factor` times their height,
// which a text edit cannot do from QML: the reading style of message bodies.
// The edit calls `apply` whenever its text changes.
class ReadingLineHeight : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument* document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(qreal factor MEMBER factor_ NOTIFY documentChanged)

public:
    using QObject::QObject;

    QQuickTextDocument* document() const { return document_; }
    void setDocument(QQuickTextDocument* document);

    Q_INVOKABLE void apply();

signals:
    void documentChanged();

private:
    QPointer<QQuickTextDocument> document_;
    qreal factor_ = 1.6;
    bool applying_ = false;
};

}  // namespace fenro
