#pragma once

#include "core/native/native_services.h"

namespace fenro {

// Builds the host's services for the application, in this order: the file
// picker, notifications, secure storage and the URL launcher.
NativeServices registerNativeServices();

}  // namespace fenro
