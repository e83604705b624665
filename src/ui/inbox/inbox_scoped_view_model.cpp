/*
 * Passes the inbox services from the application scope, or straight from a caller, on to the
 * concrete view-model, and carries messages in and out of QML values.
 */
#include "ui/inbox/inbox_scoped_view_model.h"

#include "ui/inbox/inbox_scope.h"

namespace fenro {

void InboxScopedViewModel::bindScope(AppScope& scope)
{
    setServices(inboxServicesOf(scope));
}

void InboxScopedViewModel::setServices(InboxServices services)
{
    // Comes first, because the next line moves `services` away.
    work().setNotices(services.notices);
    useServices(std::move(services));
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
