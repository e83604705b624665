#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace fenro {

// Gives the keyboard focus back, when a popup closes, to the item that held
// it as the popup opened; an item that went away or was hidden meanwhile is
// passed over. Declared inside a popup: FocusReturn { popup: menu }.
class FocusReturn : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* popup READ popup WRITE setPopup NOTIFY popupChanged)

public:
    using QObject::QObject;

    QObject* popup() const { return popup_; }
    void setPopup(QObject* popup);

signals:
    void popupChanged();

private slots:
    void remember();
    void giveBack();

private:
    QPointer<QObject> popup_;
    QPointer<QQuickItem> holder_;
};

}  // namespace fenro
