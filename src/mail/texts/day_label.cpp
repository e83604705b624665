/*
 * Turns a message's date into a section heading by comparing local calendar dates rather than
 * elapsed hours.
 */
#include "mail/texts/day_label.h"

#include <QDate>

#include <array>

namespace fenro {
namespace {

QString shortMonthName(int month)
{
    static constexpr std::array<const char*, 12> names{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Months count from 1 and the array from 0. `at` throws for the month 0 of an invalid date,
    // which `dayLabel` rules out beforehand.
    return QString::fromLatin1(names.at(static_cast<std::size_t>(month - 1)));
}

QString monthAndDay(const QDate& day, const QDate& today)
{
    QString label = shortMonthName(day.month()) + QLatin1Char(' ') + QString::number(day.day());
    if (day.year() != today.year())
        label += QStringLiteral(", ") + QString::number(day.year());
    return label;
}

}  // namespace

QString dayLabel(const std::optional<QDateTime>& date, const QDateTime& now)
{
    if (!date || !date->isValid())
        return QStringLiteral("Earlier");
    const QDate day = date->toLocalTime().date();
    const QDate today = now.toLocalTime().date();
    // Mail from 23:50 read at 00:10 gives 1, hence "Yesterday". A date after today gives a
    // negative count and is shown by month and day.
    switch (day.daysTo(today)) {
    case 0:
        return QStringLiteral("Today");
    case 1:
        return QStringLiteral("Yesterday");
    default:
        return monthAndDay(day, today);
    }
}

}  // namespace fenro
