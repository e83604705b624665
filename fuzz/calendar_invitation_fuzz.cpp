#include "mime/calendar_invitation.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

// Any bytes as a message's calendar part: reading must never crash, and
// answering for each attendee it names must either build a reply that reads
// back or refuse.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray ics(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto invitation = fenro::parseCalendarInvitation(ics);
    if (!invitation)
        return 0;
    for (const fenro::CalendarPerson& attendee : invitation->attendees) {
        try {
            const QByteArray reply = fenro::calendarReply(ics, attendee.address, fenro::Participation::accepted,
                                                          QStringLiteral("note"), QDateTime::currentDateTimeUtc());
            fenro::parseCalendarInvitation(reply);
        } catch (const std::invalid_argument&) {
        }
    }
    return 0;
}
