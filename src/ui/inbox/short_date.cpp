/*
 * Formats list dates with fixed English month names, whatever the locale.
 */
#include "ui/inbox/short_date.h"

#include <array>

namespace fenro {

QString monthAbbreviation(int month)
{
    static const std::array<const char*, 12> names{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // A month outside 1 to 12 makes at() throw std::out_of_range; 0 becomes a huge index through
    // the unsigned cast.
    return QString::fromLatin1(names.at(static_cast<std::size_t>(month - 1)));
}

QString shortDate(const std::optional<QDateTime>& date, const QDateTime& now)
{
    if (!date || !date->isValid())
        return {};
    // Both times are made local before their dates are compared, so today means the user's day
    // even for a UTC input.
    const QDateTime local = date->toLocalTime();
    if (local.date() == now.toLocalTime().date())
        return QStringLiteral("%1:%2").arg(local.time().hour()).arg(local.time().minute(), 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1 %2").arg(monthAbbreviation(local.date().month())).arg(local.date().day());
}

}  // namespace fenro
