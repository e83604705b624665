/*
 * Reads a scheduling message's iCalendar text into a CalendarInvitation and writes an attendee's
 * REPLY to it, both through libical. Both entry points parse the bytes into a tree owned by a
 * ComponentPtr and take its first VEVENT; the helpers then work on raw pointers into that tree,
 * which must not outlive it. Parsing copies what it finds into Qt values, while the reply clones
 * properties into a second tree and prints that. No state is kept between calls, so a reply needs
 * the invitation's bytes again, not the parsed result.
 */
#include "mime/calendar_invitation.h"

#include <libical/ical.h>

#include <QStringList>
#include <QTimeZone>

#include <memory>
#include <stdexcept>

namespace fenro {
namespace {

// Freeing a component also frees its children and properties, so only a root belongs in a
// ComponentPtr.
struct ComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentFree>;

ComponentPtr parsed(const QByteArray& ics)
{
    ComponentPtr root(icalparser_parse_string(ics.constData()));
    // libical wraps several top-level components in an artificial root; that, like a bare VEVENT,
    // is refused here.
    if (root && icalcomponent_isa(root.get()) != ICAL_VCALENDAR_COMPONENT)
        root.reset();
    return root;
}

// Missing and blank text give the same result: a LOCATION of only spaces reads as none.
std::optional<QString> textOf(const char* value)
{
    const QString text = value == nullptr ? QString() : QString::fromUtf8(value).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

QString addressOf(const char* calAddress)
{
    QString address = QString::fromUtf8(calAddress == nullptr ? "" : calAddress).trimmed();
    // The scheme is dropped in upper or lower case and the rest is lower-cased, so that two
    // spellings of one address compare equal.
    if (address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        address = address.mid(7);
    return address.toLower();
}

Participation participationOf(icalproperty* property)
{
    icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_PARTSTAT_PARAMETER);
    // A missing PARTSTAT counts as NEEDS-ACTION, the iCalendar default. Values without an enum
    // member, such as IN-PROCESS, end there too.
    switch (parameter == nullptr ? ICAL_PARTSTAT_NEEDSACTION : icalparameter_get_partstat(parameter)) {
    case ICAL_PARTSTAT_ACCEPTED:
        return Participation::accepted;
    case ICAL_PARTSTAT_TENTATIVE:
        return Participation::tentative;
    case ICAL_PARTSTAT_DECLINED:
        return Participation::declined;
    case ICAL_PARTSTAT_DELEGATED:
        return Participation::delegated;
    default:
        return Participation::needsAction;
    }
}

icalparameter_partstat partstatOf(Participation participation)
{
    switch (participation) {
    case Participation::accepted:
        return ICAL_PARTSTAT_ACCEPTED;
    case Participation::tentative:
        return ICAL_PARTSTAT_TENTATIVE;
    case Participation::declined:
        return ICAL_PARTSTAT_DECLINED;
    case Participation::delegated:
        return ICAL_PARTSTAT_DELEGATED;
    case Participation::needsAction:
        break;
    }
    return ICAL_PARTSTAT_NEEDSACTION;
}

CalendarPerson personOf(icalproperty* property, const char* calAddress)
{
    icalparameter* cn = icalproperty_get_first_parameter(property, ICAL_CN_PARAMETER);
    return CalendarPerson{.address = addressOf(calAddress),
                          .name = cn == nullptr ? std::nullopt : textOf(icalparameter_get_cn(cn)),
                          .participation = participationOf(property)};
}

QString zoneNameOf(icalproperty* property)
{
    icalparameter* tzid = property == nullptr ? nullptr : icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    return tzid == nullptr ? QString() : QString::fromUtf8(icalparameter_get_tzid(tzid)).trimmed();
}

// The instant of `time`: in its resolved zone, else in the zone its TZID
// names as Qt knows it (IANA or Windows names), else in UTC when marked so,
// else (a floating time) in the local zone.
QDateTime instantOf(const icaltimetype& time, const QString& zoneName)
{
    // A zone that libical resolved, typically from the object's own VTIMEZONE, wins over Qt's zone
    // of the same name, since it carries the rules the sender wrote.
    if (time.zone != nullptr || icaltime_is_utc(time))
        return QDateTime::fromSecsSinceEpoch(
            icaltime_as_timet_with_zone(time, time.zone ? time.zone : icaltimezone_get_utc_timezone()));
    const QDateTime wall(QDate(time.year, time.month, time.day), QTime(time.hour, time.minute, time.second));
    QTimeZone zone(zoneName.toUtf8());
    // Windows names need a second step: "W. Europe Standard Time" is looked up and becomes
    // Europe/Berlin. A name unknown to both lookups falls through to local time.
    if (!zone.isValid() && !zoneName.isEmpty())
        zone = QTimeZone(QTimeZone::windowsIdToDefaultIanaId(zoneName.toUtf8()));
    return zone.isValid() ? QDateTime(wall.date(), wall.time(), zone) : wall;
}

EventTime timeOf(icalcomponent* event)
{
    icalproperty* startProperty = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    const icaltimetype start = icalcomponent_get_dtstart(event);
    // libical works the end out from DTSTART and DURATION when there is no DTEND, and gives a null
    // time when both are missing.
    icaltimetype end = icalcomponent_get_dtend(event);
    EventTime time{.zone = zoneNameOf(startProperty)};
    if (start.is_date) {
        time.allDay = true;
        time.firstDay = QDate(start.year, start.month, start.day);
        // DTEND of an all-day event is the day after its last.
        time.lastDay = icaltime_is_null_time(end) ? time.firstDay : QDate(end.year, end.month, end.day).addDays(-1);
        // DTSTART 1 May with DTEND 3 May ends on 2 May. A DTEND equal to DTSTART would give 30
        // April, so the last day is raised to the first.
        time.lastDay = std::max(time.lastDay, time.firstDay);
        return time;
    }
    time.start = instantOf(start, time.zone);
    icalproperty* endProperty = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY);
    // DTEND may name a zone of its own, as for a flight. An end worked out from DURATION has no
    // property to ask and uses the start's zone; with no end at all the event has zero length.
    time.end = icaltime_is_null_time(end) ? time.start : instantOf(end, endProperty ? zoneNameOf(endProperty) : time.zone);
    return time;
}

QString weekdayName(icalrecurrencetype_weekday day)
{
    static const QStringList names{QStringLiteral("Sunday"),   QStringLiteral("Monday"), QStringLiteral("Tuesday"),
                                   QStringLiteral("Wednesday"), QStringLiteral("Thursday"), QStringLiteral("Friday"),
                                   QStringLiteral("Saturday")};
    // libical counts Sunday as 1 and uses 0 for no weekday, which becomes index -1 and yields an
    // empty name.
    const int index = static_cast<int>(day) - 1;
    return index >= 0 && index < names.size() ? names.at(index) : QString();
}

// Position 0 stands for every such weekday and gives an empty word; -1 is the last one of the
// period.
QString ordinal(int position)
{
    static const QStringList names{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third"),
                                   QStringLiteral("fourth"), QStringLiteral("fifth")};
    if (position == -1)
        return QStringLiteral("last");
    return position >= 1 && position <= names.size() ? names.at(position - 1) : QString();
}

QString joined(const QStringList& words)
{
    // This also covers the empty list, on which last() below would be invalid. Three words give
    // "Monday, Tuesday and Friday".
    if (words.size() < 2)
        return words.join(QString());
    return QStringList(words.mid(0, words.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" and ")
        + words.last();
}

QString dayWords(const icalrecurrencetype& rule)
{
    QStringList days;
    // Unused slots hold ICAL_RECURRENCE_ARRAY_MAX, so the first one ends the list. Each entry
    // packs a weekday and a position: BYDAY=2TU reads "the second Tuesday", plain TU reads
    // "Tuesday".
    for (int i = 0; i < ICAL_BY_DAY_SIZE && rule.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        const QString name = weekdayName(icalrecurrencetype_day_day_of_week(rule.by_day[i]));
        const QString position = ordinal(icalrecurrencetype_day_position(rule.by_day[i]));
        days << (position.isEmpty() ? name : QStringLiteral("the %1 %2").arg(position, name));
    }
    if (days.isEmpty() && rule.by_month_day[0] != ICAL_RECURRENCE_ARRAY_MAX)
        days << QStringLiteral("day %1").arg(rule.by_month_day[0]);
    return days.isEmpty() ? QString() : QStringLiteral(" on ") + joined(days);
}

QString unitWords(icalrecurrencetype_frequency frequency, int interval)
{
    const char* unit = frequency == ICAL_DAILY_RECURRENCE   ? "day"
        : frequency == ICAL_WEEKLY_RECURRENCE               ? "week"
        : frequency == ICAL_MONTHLY_RECURRENCE              ? "month"
        : frequency == ICAL_YEARLY_RECURRENCE               ? "year"
        : frequency == ICAL_HOURLY_RECURRENCE               ? "hour"
                                                            : "time";
    if (interval <= 1)
        return QStringLiteral("Every %1").arg(QLatin1String(unit));
    return QStringLiteral("Every %1 %2s").arg(interval).arg(QLatin1String(unit));
}

std::optional<QString> recurrenceWords(icalcomponent* event)
{
    icalproperty* property = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
    if (property == nullptr)
        return std::nullopt;
    const icalrecurrencetype rule = icalproperty_get_rrule(property);
    if (rule.freq == ICAL_NO_RECURRENCE)
        return std::nullopt;
    // FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE;COUNT=10 becomes "Every 2 weeks on Monday and Wednesday,
    // 10 times". COUNT and UNTIL exclude each other in a rule, so at most one ending is added.
    QString words = unitWords(rule.freq, rule.interval) + dayWords(rule);
    if (rule.count > 0)
        words += QStringLiteral(", %1 times").arg(rule.count);
    else if (!icaltime_is_null_time(rule.until))
        words += QStringLiteral(", until %1").arg(QDate(rule.until.year, rule.until.month, rule.until.day).toString(Qt::ISODate));
    return words;
}

int exceptionCount(icalcomponent* event)
{
    int count = 0;
    // libical keeps the position of this walk inside the component, so the loop body must not
    // start another property walk on the same event.
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); p != nullptr;
         p = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY))
        ++count;
    return count;
}

std::vector<CalendarPerson> attendeesOf(icalcomponent* event)
{
    std::vector<CalendarPerson> attendees;
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_ATTENDEE_PROPERTY); p != nullptr;
         p = icalcomponent_get_next_property(event, ICAL_ATTENDEE_PROPERTY))
        attendees.push_back(personOf(p, icalproperty_get_attendee(p)));
    return attendees;
}

// Only the first VEVENT is looked at: when it lacks a UID or DTSTART, later ones are not tried.
// The result belongs to `calendar`.
icalcomponent* firstEvent(icalcomponent* calendar)
{
    icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
    if (event == nullptr || icalcomponent_get_uid(event) == nullptr
        || icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY) == nullptr)
        return nullptr;
    return event;
}

QString methodOf(icalcomponent* calendar)
{
    const icalproperty_method method = icalcomponent_get_method(calendar);
    if (method == ICAL_METHOD_NONE)
        return QStringLiteral("REQUEST");
    return QString::fromUtf8(icalproperty_method_to_string(method));
}

icalproperty* attendeeProperty(icalcomponent* event, const QString& address)
{
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_ATTENDEE_PROPERTY); p != nullptr;
         p = icalcomponent_get_next_property(event, ICAL_ATTENDEE_PROPERTY)) {
        // `address` is only lower-cased here, so it must come without "mailto:" or surrounding
        // spaces.
        if (addressOf(icalproperty_get_attendee(p)) == address.toLower())
            return p;
    }
    return nullptr;
}

// Clones, because a property belongs to one component at a time. A kind that `from` lacks is
// skipped, so a reply carries DTEND or DURATION, whichever the invitation used.
void copyProperty(icalcomponent* from, icalcomponent* into, icalproperty_kind kind)
{
    if (icalproperty* property = icalcomponent_get_first_property(from, kind))
        icalcomponent_add_property(into, icalproperty_new_clone(property));
}

icalproperty* answeringAttendee(icalproperty* invited, Participation answer)
{
    // The clone keeps the attendee's name and address as invited. The old PARTSTAT goes first, or
    // the property would carry two; RSVP is a request to the attendee and has no place in the
    // answer.
    icalproperty* attendee = icalproperty_new_clone(invited);
    icalproperty_remove_parameter_by_kind(attendee, ICAL_PARTSTAT_PARAMETER);
    icalproperty_remove_parameter_by_kind(attendee, ICAL_RSVP_PARAMETER);
    icalproperty_add_parameter(attendee, icalparameter_new_partstat(partstatOf(answer)));
    return attendee;
}

}  // namespace

QString participationName(Participation participation)
{
    return QString::fromUtf8(icalparameter_enum_to_string(partstatOf(participation)));
}

// Matching is exact, so "Accept" and "accepted" both give none.
std::optional<Participation> answerOfWord(const QString& word)
{
    if (word == QLatin1String("accept"))
        return Participation::accepted;
    if (word == QLatin1String("tentative"))
        return Participation::tentative;
    if (word == QLatin1String("decline"))
        return Participation::declined;
    return std::nullopt;
}

std::optional<CalendarInvitation> parseCalendarInvitation(const QByteArray& ics)
{
    const ComponentPtr calendar = parsed(ics);
    icalcomponent* event = calendar ? firstEvent(calendar.get()) : nullptr;
    if (event == nullptr)
        return std::nullopt;
    CalendarInvitation invitation{
        .method = methodOf(calendar.get()),
        .uid = QString::fromUtf8(icalcomponent_get_uid(event)),
        .sequence = icalcomponent_get_sequence(event),
        .summary = textOf(icalcomponent_get_summary(event)).value_or(QString()),
        .location = textOf(icalcomponent_get_location(event)),
        .description = textOf(icalcomponent_get_description(event)),
        .time = timeOf(event),
        .recurrence = recurrenceWords(event),
        .exceptions = exceptionCount(event),
        .attendees = attendeesOf(event),
    };
    if (icalproperty* organizer = icalcomponent_get_first_property(event, ICAL_ORGANIZER_PROPERTY))
        invitation.organizer = personOf(organizer, icalproperty_get_organizer(organizer));
    // RECURRENCE-ID is present only when the object speaks of one occurrence; its TZID is read
    // separately in case libical could not resolve it.
    if (icalproperty* occurrence = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY))
        invitation.occurrence = instantOf(icalcomponent_get_recurrenceid(event), zoneNameOf(occurrence));
    return invitation;
}

QByteArray calendarReply(const QByteArray& ics, const QString& attendee, Participation answer,
                         const std::optional<QString>& comment, const QDateTime& now)
{
    const ComponentPtr calendar = parsed(ics);
    icalcomponent* event = calendar ? firstEvent(calendar.get()) : nullptr;
    if (event == nullptr)
        throw std::invalid_argument("not an invitation");
    icalproperty* invited = attendeeProperty(event, attendee);
    if (invited == nullptr)
        throw std::invalid_argument("not invited");

    ComponentPtr reply(icalcomponent_new_vcalendar());
    icalcomponent_add_property(reply.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(reply.get(), icalproperty_new_prodid("-//Fenro//Fenro//EN"));
    icalcomponent_add_property(reply.get(), icalproperty_new_method(ICAL_METHOD_REPLY));
    // TZID parameters in the copied times refer to these definitions, so without them the reply
    // would name zones it does not define. All are cloned, whether used or not.
    for (icalcomponent* zone = icalcomponent_get_first_component(calendar.get(), ICAL_VTIMEZONE_COMPONENT);
         zone != nullptr; zone = icalcomponent_get_next_component(calendar.get(), ICAL_VTIMEZONE_COMPONENT))
        icalcomponent_add_component(reply.get(), icalcomponent_new_clone(zone));

    icalcomponent* answered = icalcomponent_new_vevent();
    for (const icalproperty_kind kind : {ICAL_UID_PROPERTY, ICAL_SEQUENCE_PROPERTY, ICAL_RECURRENCEID_PROPERTY,
                                         ICAL_ORGANIZER_PROPERTY, ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY,
                                         ICAL_DURATION_PROPERTY, ICAL_SUMMARY_PROPERTY})
        copyProperty(event, answered, kind);
    // DTSTAMP must be in UTC; it records when the answer was made, which lets the organiser order
    // replies with the same SEQUENCE.
    icalcomponent_add_property(
        answered, icalproperty_new_dtstamp(icaltime_from_timet_with_zone(now.toSecsSinceEpoch(), 0,
                                                                          icaltimezone_get_utc_timezone())));
    // The other attendees are left out, as a reply speaks for one person.
    icalcomponent_add_property(answered, answeringAttendee(invited, answer));
    if (comment && !comment->trimmed().isEmpty())
        icalcomponent_add_property(answered, icalproperty_new_comment(comment->trimmed().toUtf8().constData()));
    icalcomponent_add_component(reply.get(), answered);

    // The _r form hands over a buffer the caller must free, so the text is copied into `bytes`
    // first.
    char* text = icalcomponent_as_ical_string_r(reply.get());
    const QByteArray bytes(text);
    icalmemory_free_buffer(text);
    return bytes;
}

}  // namespace fenro
