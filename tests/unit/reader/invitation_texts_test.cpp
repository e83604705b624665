/*
 * Checks the texts built from parsed .ics fixtures: when an event takes place for the user and for
 * the organiser, and what an update changed.
 */
#include "support/fixtures.h"
#include "support/qt_printers.h"
#include "ui/reader/invitation_texts.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

// Takes the parsed value at once, so a fixture has to parse for its test to go on.
CalendarInvitation read(const char* fixture)
{
    return parseCalendarInvitation(test::fixture(QStringLiteral("calendar/") + QLatin1String(fixture))).value();
}

const QTimeZone berlin("Europe/Berlin");

TEST(InvitationTextsTest, SaysWhenInTheUsersZoneAndTheOrganisersWhenItDiffers)
{
    const EventTime planning = read("google_request.ics").time;
    EXPECT_EQ(eventWhenText(planning, berlin), "Wed 20 Jan 2027, 19:00 – 20:00");
    EXPECT_EQ(organiserWhenText(planning, berlin), "10:00 – 11:00 in America/Los_Angeles");
    // Vancouver keeps the same clock as Los Angeles on that day, so the zone names differ but
    // there is nothing to add. Berlin is nine hours ahead: 19:00 there is 10:00 for the organiser.
    EXPECT_EQ(organiserWhenText(planning, QTimeZone("America/Vancouver")), std::nullopt);
    // A Windows zone name is known by its IANA twin.
    const EventTime sync = read("outlook_recurring.ics").time;
    EXPECT_EQ(eventWhenText(sync, berlin), "Mon 11 Jan 2027, 09:30 – 10:00");
    EXPECT_EQ(organiserWhenText(sync, berlin), std::nullopt);
    EXPECT_EQ(eventWhenText(read("allday.ics").time, berlin), "Fri 15 Jan 2027 – Sat 16 Jan 2027");
    EXPECT_EQ(organiserWhenText(read("allday.ics").time, QTimeZone::utc()), std::nullopt);
}

TEST(InvitationTextsTest, AnUpdateSaysWhatChanged)
{
    EXPECT_EQ(invitationChanges(read("google_request.ics"), read("google_update.ics"), berlin),
              (QStringList{"The time was Wed 20 Jan 2027, 19:00 – 20:00.", "The place was Room 4, Building B."}));
    EXPECT_TRUE(invitationChanges(read("google_request.ics"), read("google_request.ics"), berlin).isEmpty());
}

}  // namespace
}  // namespace fenro
