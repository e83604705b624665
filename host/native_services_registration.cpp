/*
 * Fills one NativeServices with the desktop implementations of the services. Only the secure
 * storage takes `profileFolder`; the picker, the notifier and the URL launcher are built without
 * knowing the profile.
 */
#include "native_services_registration.h"

#include "core/native/profile_secure_storage.h"
#include "core/notifications/freedesktop_notifier.h"
#include "desktop_url_launcher.h"
#include "dialog_file_picker.h"

namespace fenro {

NativeServices registerNativeServices(const QString& profileFolder)
{
    NativeServices services;
    services.filePicker = std::make_shared<DialogFilePicker>();
    services.notifier = std::make_shared<FreedesktopNotifier>();
    services.secureStorage = ProfileSecureStorage::forFolder(profileFolder);
    services.urlLauncher = std::make_shared<DesktopUrlLauncher>();
    return services;
}

}  // namespace fenro
