/*
 * Hands a view-model its services once QML assigns a scope, and converts messages to and from the
 * QVariant that QML holds.
 */
#include "features/inbox/presentation/scoped_view_model.h"

#include "app/app_scope.h"
#include "features/inbox/presentation/inbox_scope.h"

namespace fenro {

void ScopedViewModel::setScope(AppScope* scope)
{
    if (scope == scope_ || !scope)
        return;
    scope_ = scope;
    // Services are in place before the signal, so its listeners can already use them.
    setServices(inboxServicesOf(*scope));
    emit scopeChanged();
}

QVariant messageVariant(const std::optional<StoredMessage>& message)
{
    return message ? QVariant::fromValue(*message) : QVariant();
}

std::optional<StoredMessage> messageFromVariant(const QVariant& value)
{
    if (!value.canConvert<StoredMessage>())
        return std::nullopt;
    return value.value<StoredMessage>();
}

}  // namespace fenro
