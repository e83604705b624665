#pragma once

#include "mime/calendar_invitation.h"

#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

namespace fenro {

// When the event happens, in `local` ("Wed 20 Jan 2027, 19:00 – 20:00").
QString eventWhenText(const EventTime& time, const QTimeZone& local);
// The same times where the organiser wrote them, when that zone keeps
// another time than `local` ("10:00 – 11:00 in America/Los_Angeles").
std::optional<QString> organiserWhenText(const EventTime& time, const QTimeZone& local);
// An attendee's answer as the card shows it ("accepted", "maybe", …).
QString participationText(Participation participation);
// What an update changed against the earlier invitation, one line each.
QStringList invitationChanges(const CalendarInvitation& earlier, const CalendarInvitation& later,
                              const QTimeZone& local);

}  // namespace fenro
