#pragma once

#include "ui/app/scoped_view_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace fenro {

class SessionController;

// Hands the account card the platform session, whose state it draws and
// whose sign-in and sign-out it calls.
class AccountCardViewModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* session READ session NOTIFY sessionChanged)

public:
    explicit AccountCardViewModel(QObject* parent = nullptr);

    QObject* session() const;

signals:
    void sessionChanged();

protected:
    // Binds the platform session.
    void bindScope(AppScope& scope) override;

private:
    std::shared_ptr<SessionController> session_;
};

}  // namespace fenro
