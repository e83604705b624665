/*
 * Opens a URL through the desktop if its scheme is listed.
 */
#include "desktop_url_launcher.h"

#include <QDesktopServices>
#include <QStringList>

namespace fenro {

bool DesktopUrlLauncher::open(const QUrl& url)
{
    static const QStringList allowedSchemes{QStringLiteral("https"), QStringLiteral("http"), QStringLiteral("mailto"),
                                            QStringLiteral("file")};
    // A relative link is refused too: its scheme is empty, which is not listed.
    if (!url.isValid() || !allowedSchemes.contains(url.scheme().toLower()))
        return false;
    return QDesktopServices::openUrl(url);
}

}  // namespace fenro
