#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace fenro {

// How an attendee answered (iCalendar's PARTSTAT).
enum class Participation { needsAction, accepted, tentative, declined, delegated };

struct CalendarPerson {
    // Lower-cased, without "mailto:".
    QString address{};
    std::optional<QString> name{};
    Participation participation = Participation::needsAction;

    bool operator==(const CalendarPerson&) const = default;
};

// When an event happens. Timed events carry their instants and the zone the
// organiser wrote them in; all-day events carry their days, the last one
// included.
struct EventTime {
    bool allDay = false;
    QDateTime start{};
    QDateTime end{};
    QDate firstDay{};
    QDate lastDay{};
    // The IANA (or Windows) name of the zone of the event's start; empty for
    // times in UTC or floating times.
    QString zone{};

    bool operator==(const EventTime&) const = default;
};

// The first event of an iCalendar object that a scheduling message carries
// (RFC 5546): an invitation, an update of one, or its cancellation.
struct CalendarInvitation {
    // "REQUEST", "CANCEL", "REPLY", … as the object says; "REQUEST" when it
    // names none.
    QString method{};
    QString uid{};
    int sequence = 0;
    QString summary{};
    std::optional<QString> location{};
    std::optional<QString> description{};
    EventTime time{};
    // The recurrence in words ("Every week on Monday and Wednesday"), with
    // the number of left-out occurrences; none for a single event.
    std::optional<QString> recurrence{};
    int exceptions = 0;
    // Set when the object changes one occurrence of a recurring event.
    std::optional<QDateTime> occurrence{};
    std::optional<CalendarPerson> organizer{};
    std::vector<CalendarPerson> attendees{};
    bool cancelled() const { return method == QLatin1String("CANCEL"); }

    bool operator==(const CalendarInvitation&) const = default;
};

// Reads `ics` with libical; none when it is no iCalendar object or holds no
// event with a UID and a start.
std::optional<CalendarInvitation> parseCalendarInvitation(const QByteArray& ics);

// The iTIP REPLY (RFC 5546 3.2.3) of `attendee` to the invitation `ics`: the
// event's UID, SEQUENCE, RECURRENCE-ID, ORGANIZER, start and end, that one
// ATTENDEE with its PARTSTAT, the time zones the times name, and `comment`.
// Raises std::invalid_argument when `ics` is no invitation or `attendee` is
// not invited by it.
QByteArray calendarReply(const QByteArray& ics, const QString& attendee, Participation answer,
                         const std::optional<QString>& comment, const QDateTime& now);

// The iCalendar name of an answer ("ACCEPTED", …).
QString participationName(Participation participation);

// The answer a person gives by its word: "accept", "tentative" or "decline";
// none for any other word.
std::optional<Participation> answerOfWord(const QString& word);

}  // namespace fenro
