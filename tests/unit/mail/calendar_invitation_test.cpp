/*
 * Reads calendar fixtures with parseCalendarInvitation and checks the fields, then builds answers
 * with calendarReply and checks those too. Replies are parsed by libical directly, so a mistake
 * shared by this project's reader and writer can't hide itself. The reply is also passed back
 * through parseCalendarInvitation, to show that its start is still the same moment as in the
 * original.
 */
#include "mime/calendar_invitation.h"
#include "support/fixtures.h"
#include "support/qt_printers.h"

#include <QTimeZone>
#include <libical/ical.h>

#include <gtest/gtest.h>

namespace fenro {
namespace {

// Parses a fixture. A failed parse is recorded but doesn't stop the test: the caller gets a
// default invitation, and its own checks then fail as well.
CalendarInvitation invitation(const char* fixture)
{
    const auto parsed = parseCalendarInvitation(test::fixture(QStringLiteral("calendar/") + QLatin1String(fixture)));
    EXPECT_TRUE(parsed) << fixture;
    return parsed.value_or(CalendarInvitation{});
}

// QDateTime compares moments, not wall-clock readings, so these values can be compared with times
// held in any zone.
QDateTime utc(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

TEST(CalendarInvitationTest, ReadsAGoogleInvitationInTheOrganisersZone)
{
    const CalendarInvitation read = invitation("google_request.ics");
    EXPECT_EQ(read.method, "REQUEST");
    EXPECT_EQ(read.uid, "4k3j2h1g0f@google.com");
    EXPECT_EQ(read.sequence, 0);
    EXPECT_EQ(read.summary, "Planning");
    EXPECT_EQ(read.location, "Room 4, Building B");
    EXPECT_FALSE(read.time.allDay);
    // 10:00 in Los Angeles in January (PST, UTC-8).
    EXPECT_EQ(read.time.start, utc(2027, 1, 20, 18, 0));
    EXPECT_EQ(read.time.end, utc(2027, 1, 20, 19, 0));
    EXPECT_EQ(read.time.zone, "America/Los_Angeles");
    EXPECT_FALSE(read.recurrence);
    ASSERT_TRUE(read.organizer);
    EXPECT_EQ(read.organizer->address, "grace@calendar.example");
    EXPECT_EQ(read.organizer->name, "Grace Hopper");
    // Stops the test on a wrong count, because the lines below index into the list.
    ASSERT_EQ(read.attendees.size(), 3u);
    EXPECT_EQ(read.attendees[0].participation, Participation::accepted);
    EXPECT_EQ(read.attendees[1].address, "ada@fenro.test");
    EXPECT_EQ(read.attendees[1].participation, Participation::needsAction);
    EXPECT_EQ(read.attendees[2].name, "Alan Turing");
    EXPECT_EQ(read.attendees[2].participation, Participation::declined);
}

TEST(CalendarInvitationTest, ReadsTheFormsTheBigServicesSend)
{
    const CalendarInvitation recurring = invitation("outlook_recurring.ics");
    // Outlook names Windows zones and defines them in the object itself.
    EXPECT_EQ(recurring.time.zone, "W. Europe Standard Time");
    // 09:30 in Western Europe, which is at UTC+1 in January. A zone name that wasn't resolved
    // would shift this.
    EXPECT_EQ(recurring.time.start, utc(2027, 1, 11, 8, 30));
    EXPECT_EQ(recurring.recurrence, "Every week on Monday and Wednesday, 10 times");
    EXPECT_EQ(recurring.exceptions, 2);
    ASSERT_EQ(recurring.attendees.size(), 1u);
    EXPECT_EQ(recurring.attendees[0].address, "ada@fenro.test");

    const CalendarInvitation allDay = invitation("allday.ics");
    EXPECT_TRUE(allDay.time.allDay);
    EXPECT_EQ(allDay.time.firstDay, QDate(2027, 1, 15));
    EXPECT_EQ(allDay.time.lastDay, QDate(2027, 1, 16));
    EXPECT_EQ(allDay.organizer->name, "Ken T");

    const CalendarInvitation update = invitation("google_update.ics");
    // An update is matched to its invitation by the uid and ordered by the sequence: 0 for the
    // request, 1 for the update, 2 for the cancellation. The update moves the start from 18:00 to
    // 22:00 UTC.
    EXPECT_EQ(update.uid, invitation("google_request.ics").uid);
    EXPECT_EQ(update.sequence, 1);
    EXPECT_EQ(update.time.start, utc(2027, 1, 20, 22, 0));
    EXPECT_EQ(update.location, "Room 7");

    const CalendarInvitation cancel = invitation("google_cancel.ics");
    EXPECT_TRUE(cancel.cancelled());
    EXPECT_EQ(cancel.sequence, 2);
}

TEST(CalendarInvitationTest, RefusesWhatIsNoInvitationWithoutCrashing)
{
    // In turn: a broken fixture, empty input, a calendar without an event, bytes that aren't
    // calendar text, and an event cut off before its end. Each must give an empty result.
    for (const QByteArray& text : {test::fixture(QStringLiteral("calendar/malformed.ics")), QByteArray(),
                                   QByteArray("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"), QByteArray("\xff\xfe garbage"),
                                   QByteArray("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:x\r\n")}) {
        EXPECT_FALSE(parseCalendarInvitation(text)) << text.toStdString();
    }
}

// One answer to one fixture. partstat is the answer as libical spells it and also names the test;
// sequence is the number the reply must carry.
struct ReplyCase {
    const char* fixture;
    Participation answer;
    const char* partstat;
    int sequence;
};

class CalendarReplyTest : public testing::TestWithParam<ReplyCase> {};

// The reply, read back by libical itself, answers the right event, for the
// right occurrence count, from the invited attendee alone.
TEST_P(CalendarReplyTest, CarriesTheEventTheAttendeeAndTheAnswer)
{
    const ReplyCase& c = GetParam();
    const QByteArray reply = calendarReply(test::fixture(QStringLiteral("calendar/") + QLatin1String(c.fixture)),
                                           QStringLiteral("ada@fenro.test"), c.answer, QStringLiteral("See you there"),
                                           utc(2027, 1, 5, 12, 0));
    // The parsed tree belongs to the test. Properties, parameters and strings fetched from it
    // below point into it, so it is freed only after the last of them has been used.
    icalcomponent* calendar = icalparser_parse_string(reply.constData());
    ASSERT_NE(calendar, nullptr) << reply.toStdString();
    EXPECT_EQ(icalcomponent_get_method(calendar), ICAL_METHOD_REPLY);
    icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
    ASSERT_NE(event, nullptr);
    const CalendarInvitation original = invitation(c.fixture);
    EXPECT_EQ(QString::fromUtf8(icalcomponent_get_uid(event)), original.uid);
    EXPECT_EQ(icalcomponent_get_sequence(event), c.sequence);
    EXPECT_NE(icalcomponent_get_first_property(event, ICAL_ORGANIZER_PROPERTY), nullptr);
    // google_request.ics lists three attendees, but a reply speaks for one person, so the others
    // must be gone.
    EXPECT_EQ(icalcomponent_count_properties(event, ICAL_ATTENDEE_PROPERTY), 1);
    icalproperty* attendee = icalcomponent_get_first_property(event, ICAL_ATTENDEE_PROPERTY);
    // Lower-cased because the scheme and address may come in either case.
    EXPECT_EQ(QString::fromUtf8(icalproperty_get_attendee(attendee)).toLower(), "mailto:ada@fenro.test");
    icalparameter* partstat = icalproperty_get_first_parameter(attendee, ICAL_PARTSTAT_PARAMETER);
    ASSERT_NE(partstat, nullptr);
    EXPECT_STREQ(icalparameter_enum_to_string(icalparameter_get_partstat(partstat)), c.partstat);
    // RSVP asks an attendee for an answer, so it has no place in the answer itself.
    EXPECT_EQ(icalproperty_get_first_parameter(attendee, ICAL_RSVP_PARAMETER), nullptr);
    EXPECT_STREQ(icalcomponent_get_comment(event), "See you there");
    // The start still names its zone, and the zone travels with the reply.
    EXPECT_EQ(parseCalendarInvitation(reply)->time.start, original.time.start);
    icalcomponent_free(calendar);
}

INSTANTIATE_TEST_SUITE_P(Answers, CalendarReplyTest,
                         testing::Values(ReplyCase{"google_request.ics", Participation::accepted, "ACCEPTED", 0},
                                         ReplyCase{"outlook_recurring.ics", Participation::tentative, "TENTATIVE", 0},
                                         ReplyCase{"allday.ics", Participation::declined, "DECLINED", 3}),
                         [](const testing::TestParamInfo<ReplyCase>& info) {
                             // GoogleTest needs unique names made of letters, digits and
                             // underscores. The index keeps them unique if two cases share an
                             // answer, as in "ACCEPTED_0".
                             return std::string(info.param.partstat) + "_" + std::to_string(info.index);
                         });

TEST(CalendarReplyTest, RefusesToAnswerForSomeoneNotInvited)
{
    // An address that isn't among the attendees is reported by an exception, not by an empty
    // reply. The nullopt stands for an answer without a comment.
    EXPECT_THROW(calendarReply(test::fixture(QStringLiteral("calendar/google_request.ics")),
                               QStringLiteral("mallory@fenro.test"), Participation::accepted, std::nullopt,
                               QDateTime::currentDateTimeUtc()),
                 std::invalid_argument);
}

}  // namespace
}  // namespace fenro
