#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace fenro {

// The date of a list row: "9:05" (24-hour clock, no leading zero) for a time on
// today's calendar date, otherwise "Mar 3" without a year. An absent date is "".
QString shortDate(const std::optional<QDateTime>& date, const QDateTime& now);

// "Jan" to "Dec" for months 1 to 12.
QString monthAbbreviation(int month);

}  // namespace fenro
