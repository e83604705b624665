/*
 * Turns calendar data into the short English lines of an event card. Dates are written in the C
 * locale, so day and month names stay English whatever the desktop's language. The reader's zone
 * is passed in, the organiser's clock is added only where it differs, and a changed time is worded
 * by the same function as the current one.
 */
#include "ui/reader/invitation_texts.h"

#include <QLocale>

namespace fenro {
namespace {

const QString dayFormat = QStringLiteral("ddd d MMM yyyy");
const QString clockFormat = QStringLiteral("HH:mm");
const QString dash = QStringLiteral(" – ");

// Tries the name as an IANA id first, then as a Windows one. The result can still be invalid, so
// the caller has to check it.
QTimeZone zoneNamed(const QString& name)
{
    QTimeZone zone(name.toUtf8());
    if (!zone.isValid())
        zone = QTimeZone(QTimeZone::windowsIdToDefaultIanaId(name.toUtf8()));
    return zone;
}

QString span(const QDateTime& start, const QDateTime& end)
{
    const QLocale locale = QLocale::c();
    QString text = locale.toString(start, dayFormat + QStringLiteral(", ") + clockFormat);
    if (end <= start)
        return text;
    // The end repeats the date only when it falls on another day: 19:00 to 20:00 shows one date,
    // 23:00 to 01:00 shows two.
    const QString endFormat = end.date() == start.date() ? clockFormat : dayFormat + QStringLiteral(", ") + clockFormat;
    return text + dash + locale.toString(end, endFormat);
}

}  // namespace

QString eventWhenText(const EventTime& time, const QTimeZone& local)
{
    if (time.allDay) {
        const QString first = QLocale::c().toString(time.firstDay, dayFormat);
        // lastDay is itself shown as part of the event: 20 to 22 January 2027 gives "Wed 20 Jan
        // 2027 – Fri 22 Jan 2027".
        return time.lastDay > time.firstDay ? first + dash + QLocale::c().toString(time.lastDay, dayFormat)
                                            : first + QStringLiteral(", all day");
    }
    return span(time.start.toTimeZone(local), time.end.toTimeZone(local));
}

std::optional<QString> organiserWhenText(const EventTime& time, const QTimeZone& local)
{
    if (time.allDay || time.zone.isEmpty())
        return std::nullopt;
    const QTimeZone zone = zoneNamed(time.zone);
    // Offsets are compared at the event's start, not zone names, so Paris and Berlin count as the
    // same time and add no line.
    if (!zone.isValid() || zone.offsetFromUtc(time.start) == local.offsetFromUtc(time.start))
        return std::nullopt;
    const QDateTime start = time.start.toTimeZone(zone);
    const QDateTime end = time.end.toTimeZone(zone);
    return QLocale::c().toString(start, clockFormat) + dash + QLocale::c().toString(end, clockFormat)
        + QStringLiteral(" in ") + QString::fromUtf8(zone.id());
}

QString participationText(Participation participation)
{
    switch (participation) {
    case Participation::accepted:
        return QStringLiteral("accepted");
    case Participation::tentative:
        return QStringLiteral("maybe");
    case Participation::declined:
        return QStringLiteral("declined");
    case Participation::delegated:
        return QStringLiteral("delegated");
    // Leaves the switch for the text below, which also covers a value outside the listed ones.
    case Participation::needsAction:
        break;
    }
    return QStringLiteral("not answered");
}

QStringList invitationChanges(const CalendarInvitation& earlier, const CalendarInvitation& later,
                              const QTimeZone& local)
{
    QStringList changes;
    // Each line names the earlier value only; the later one is not repeated.
    if (earlier.time != later.time)
        changes << QStringLiteral("The time was ") + eventWhenText(earlier.time, local) + QStringLiteral(".");
    if (earlier.location != later.location)
        changes << QStringLiteral("The place was ") + earlier.location.value_or(QStringLiteral("not given"))
                       + QStringLiteral(".");
    if (earlier.summary != later.summary)
        changes << QStringLiteral("The title was ") + earlier.summary + QStringLiteral(".");
    return changes;
}

}  // namespace fenro
