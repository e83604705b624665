/*
 * Takes the platform session from the scope's services, shares ownership of it and exposes it as a
 * plain QObject, which is null until a scope is bound.
 */
#include "ui/settings/account_card_view_model.h"

#include "services/platform/session_controller.h"
#include "ui/app/screen_services.h"

namespace fenro {

AccountCardViewModel::AccountCardViewModel(QObject* parent) : ScopedViewModel(parent) {}

QObject* AccountCardViewModel::session() const
{
    return session_.get();
}

void AccountCardViewModel::bindScope(AppScope& scope)
{
    session_ = scope.services().session();
    emit sessionChanged();
}

}  // namespace fenro
