#pragma once

#include "ui/app/app_scope.h"
#include "ui/app/screen_work.h"
#include "core/logging/log.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace fenro {

// A view-model that a page creates and hands the application scope:
// `FolderViewModel { scope: App }`. Setting the scope binds it to the services
// it needs; tests bind view-models to their own services instead. Its work
// runs through `work()`, which shows failures in the scope's notices.
class ScopedViewModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(fenro::AppScope* scope READ scope WRITE setScope NOTIFY scopeChanged)

public:
    explicit ScopedViewModel(QObject* parent = nullptr, ScreenWork::Category category = logUi);

    AppScope* scope() const { return scope_; }
    void setScope(AppScope* scope);
    // Where the view-model's notices go when no scope is bound (tests).
    void setNotices(std::shared_ptr<Notices> notices) { work_.setNotices(std::move(notices)); }

signals:
    void scopeChanged();

protected:
    virtual void bindScope(AppScope& scope) = 0;
    ScreenWork& work() { return work_; }
    const ScreenWork& work() const { return work_; }

private:
    ScreenWork work_;
    QPointer<AppScope> scope_;
};

}  // namespace fenro
