/*
 * Fills a fixed English sentence with two counts, using an explicit English locale so that system
 * settings do not change the digit grouping.
 */
#include "mail/texts/older_mail_text.h"

#include <QLocale>

namespace fenro {

QString olderMailText(const std::optional<SyncProgress>& progress)
{
    if (!progress)
        return {};
    const QLocale english(QLocale::English);
    return QStringLiteral("Downloading older mail: %1 of %2")
        .arg(english.toString(progress->stored), english.toString(progress->total));
}

}  // namespace fenro
