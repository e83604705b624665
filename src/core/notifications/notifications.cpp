#include "core/notifications/notifications.h"

namespace fenro {

QCoro::Task<> initNotifications()
{
    // Nothing to prepare yet: no notification service is connected.
    co_return;
}

}  // namespace fenro
