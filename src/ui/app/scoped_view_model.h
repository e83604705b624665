#pragma once

#include "ui/app/app_scope.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace fenro {

// A view-model that a page creates and hands the application scope:
// `FolderViewModel { scope: App }`. Setting the scope binds it to the services
// it needs; tests bind view-models to their own services instead.
class ScopedViewModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(fenro::AppScope* scope READ scope WRITE setScope NOTIFY scopeChanged)

public:
    explicit ScopedViewModel(QObject* parent = nullptr);

    AppScope* scope() const { return scope_; }
    void setScope(AppScope* scope);

signals:
    void scopeChanged();

protected:
    virtual void bindScope(AppScope& scope) = 0;

private:
    QPointer<AppScope> scope_;
};

}  // namespace fenro
