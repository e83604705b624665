#pragma once

#include "ui/inbox/inbox_services.h"

namespace fenro {

class AppScope;

// The inbox services of the running application, read from its scope.
InboxServices inboxServicesOf(AppScope& scope);

}  // namespace fenro
