/*
 * Binds a view-model to a new, non-null scope, setting the notices before bindScope so that work
 * started there can already show its failures.
 */
#include "ui/app/scoped_view_model.h"

#include "ui/app/app_scope.h"

namespace fenro {

ScopedViewModel::ScopedViewModel(QObject* parent, ScreenWork::Category category)
    : QObject(parent), work_(this, category)
{
}

void ScopedViewModel::setScope(AppScope* scope)
{
    if (scope == scope_ || !scope)
        return;
    scope_ = scope;
    work_.setNotices(scope->sharedNotices());
    emit scopeChanged();
    bindScope(*scope);
}

}  // namespace fenro
