#include "features/settings/presentation/account_card_view_model.h"

#include "features/accounts/presentation/session_controller.h"
#include "main/app_container.h"

namespace fenro {

AccountCardViewModel::AccountCardViewModel(QObject* parent) : ScopedViewModel(parent) {}

QObject* AccountCardViewModel::session() const
{
    return session_.get();
}

void AccountCardViewModel::bindScope(AppScope& scope)
{
    session_ = scope.container().session();
    emit sessionChanged();
}

}  // namespace fenro
