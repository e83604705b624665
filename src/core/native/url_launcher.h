#pragma once

#include <QUrl>

namespace fenro {

// Opens a URL (a web page, a mailto link, a local file) with the desktop's
// default application for it.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;

    // Answers whether an application took the URL.
    virtual bool open(const QUrl& url) = 0;
};

}  // namespace fenro
