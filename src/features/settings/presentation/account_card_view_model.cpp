/*
 * Takes the shared session out of the application scope when it is bound and hands it to QML as a
 * plain QObject, null before that.
 */
#include "features/settings/presentation/account_card_view_model.h"

#include "features/accounts/service/session_controller.h"
#include "app/screen_services.h"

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
