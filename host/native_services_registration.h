#pragma once

#include "core/native/native_services.h"

#include <QString>

namespace fenro {

// Builds the host's services for the application, in this order: the file
// picker, notifications, the secure storage of the profile in
// `profileFolder` and the URL launcher.
NativeServices registerNativeServices(const QString& profileFolder);

}  // namespace fenro
