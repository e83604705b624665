#include "ui/app/scoped_view_model.h"

#include "ui/app/app_scope.h"

namespace fenro {

ScopedViewModel::ScopedViewModel(QObject* parent) : QObject(parent) {}

void ScopedViewModel::setScope(AppScope* scope)
{
    if (scope == scope_ || !scope)
        return;
    scope_ = scope;
    emit scopeChanged();
    bindScope(*scope);
}

}  // namespace fenro
