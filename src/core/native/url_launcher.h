#pragma once

#include <QUrl>

namespace fenro {

// Opens a web address in the user's default browser. The host registers the
// platform's implementation.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;

    // False when no browser could be asked to open the address.
    virtual bool open(const QUrl& url) = 0;
};

}  // namespace fenro
