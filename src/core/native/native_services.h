#pragma once

#include "core/native/file_picker.h"
#include "core/native/notifier.h"
#include "core/native/secure_storage.h"
#include "core/native/url_launcher.h"

#include <memory>

namespace fenro {

// The services the host provides to the application. Any left empty is
// replaced by the application's own default (the Secret Service for secrets,
// the session bus for notifications) or, for the file picker and the URL
// launcher, reported as unavailable when used.
struct NativeServices {
    std::shared_ptr<FilePicker> filePicker{};
    std::shared_ptr<Notifier> notifier{};
    std::shared_ptr<SecureStorage> secureStorage{};
    std::shared_ptr<UrlLauncher> urlLauncher{};
};

}  // namespace fenro
