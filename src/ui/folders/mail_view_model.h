#pragma once

#include "ui/app/scoped_view_model.h"
#include "mail/conversations/mail_state.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace fenro {

class MailController;

// The common ground of the screens that read mail: it holds the mail
// controller, follows its published state and keeps the last failure's text
// for the screen to show.
class MailViewModel : public ScopedViewModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    explicit MailViewModel(QObject* parent = nullptr);
    ~MailViewModel() override;

    // Follows `controller` from now on and makes sure it has read the accounts.
    void setController(std::shared_ptr<MailController> controller);
    QString error() const { return error_; }

signals:
    void errorChanged();

protected:
    const std::shared_ptr<MailController>& controller() const { return controller_; }
    // Called with the controller's state when bound and on every change.
    virtual void mailStateChanged(const MailState& state) = 0;
    // Binds the application's mail controller.
    void bindScope(AppScope& scope) override;
    // Shows `text` on the error line; an empty text clears it.
    void setError(const QString& text);
    // Shows a failure of the screen's work on the error line, after `prefix`.
    ScreenWork::FailureShower onErrorLine(QString prefix);

private:
    std::shared_ptr<MailController> controller_;
    // Binds the scope again when its mail controller is replaced.
    void followControllerReplacement();

    QMetaObject::Connection stateConnection_;
    QMetaObject::Connection replacementConnection_;
    QString error_;
};

}  // namespace fenro
