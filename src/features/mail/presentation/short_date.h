#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace fenro {

// The list date of a message in local time: "9:05" or "17:30" on `today`,
// otherwise the month's abbreviation and the day ("Mar 4"), never a year.
// No date gives "".
QString shortDate(const std::optional<QDateTime>& date, QDate today);

}  // namespace fenro
