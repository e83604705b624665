#pragma once

#include <QUrl>

namespace fenro {

// Opens an address (a web page or a local file) with the system's default
// application; answers whether it could.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    virtual bool open(const QUrl& url) = 0;
};

}  // namespace fenro
