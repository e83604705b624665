#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace fenro {

// The day section a message belongs to, seen from `now` (local time):
// "Today", "Yesterday", else "Mar 5", with ", 2023" added for another year.
// An undated (or invalidly dated) message is "Earlier". Days are counted in calendar days, so a
// day shortened or lengthened by a daylight-saving change still counts as one.
QString dayLabel(const std::optional<QDateTime>& date, const QDateTime& now);

}  // namespace fenro
