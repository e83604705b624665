/*
 * Writes a message's date for a list, as a time of day or as month and day, with fixed English
 * month names whatever the system's locale.
 */
#include "features/mail/presentation/short_date.h"

#include <array>

namespace fenro {
namespace {

constexpr std::array<const char*, 12> monthAbbreviations{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

QString shortDate(const std::optional<QDateTime>& date, QDate today)
{
    // An invalid date has month 0, which would index before the table below.
    if (!date || !date->isValid())
        return {};
    // Converted before comparing, since the same moment can fall on another day in UTC.
    const QDateTime local = date->toLocalTime();
    // Only the minute is padded to two digits, so five past nine reads "9:05".
    if (local.date() == today)
        return QStringLiteral("%1:%2").arg(local.time().hour()).arg(local.time().minute(), 2, 10, QLatin1Char('0'));
    const int month = local.date().month();
    return QStringLiteral("%1 %2").arg(QLatin1String(monthAbbreviations[month - 1])).arg(local.date().day());
}

}  // namespace fenro
