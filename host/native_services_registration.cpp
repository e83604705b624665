/*
 * Chooses the concrete class behind each host service: Qt's dialog and URL opening, freedesktop
 * notifications and the keychain. Each call creates new objects, so services from two calls share
 * no instance.
 */
#include "native_services_registration.h"

#include "core/native/keychain_secure_storage.h"
#include "core/notifications/freedesktop_notifier.h"
#include "desktop_url_launcher.h"
#include "dialog_file_picker.h"

namespace fenro {

NativeServices registerNativeServices()
{
    NativeServices services;
    services.filePicker = std::make_shared<DialogFilePicker>();
    services.notifier = std::make_shared<FreedesktopNotifier>();
    services.secureStorage = std::make_shared<KeychainSecureStorage>();
    services.urlLauncher = std::make_shared<DesktopUrlLauncher>();
    return services;
}

}  // namespace fenro
