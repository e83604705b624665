#pragma once

#include "core/native/url_launcher.h"

namespace fenro {

// Hands web, mail and local-file URLs to the desktop (xdg-open through Qt).
// Other schemes are refused: a link in a message must not start an arbitrary
// URL handler of the desktop.
class DesktopUrlLauncher final : public UrlLauncher {
public:
    bool open(const QUrl& url) override;
};

}  // namespace fenro
