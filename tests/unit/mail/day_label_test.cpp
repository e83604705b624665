/*
 * Checks that mail is dated by local calendar day relative to a given now, not by hours elapsed. A
 * table covers the plain cases in whatever zone the process has; a fixture then switches the
 * process to Berlin for the cases that hinge on clock changes or UTC input. The last test follows
 * the same rule into InboxListModel, where day labels become separator rows between threads.
 */
#include "ui/inbox/inbox_list_model.h"
#include "mail/texts/day_label.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <ctime>

namespace fenro {
namespace {

// A QDateTime built without a zone is in local time, so the instant it stands for depends on the
// TZ set at that moment. In the Berlin tests it must be called after SetUp.
QDateTime local(int year, int month, int day, int hour = 12, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

struct DayLabelCase {
    const char* name;
    std::optional<QDateTime> date;
    QDateTime now;
    QString expected;
};

TEST(DayLabel, Cases)
{
    const QDateTime now = local(2024, 3, 5, 15, 30);
    const std::vector<DayLabelCase> cases{
        {"no date", std::nullopt, now, "Earlier"},
        {"an invalid date", QDateTime(), now, "Earlier"},
        {"earlier today", local(2024, 3, 5, 0, 0), now, "Today"},
        {"later today", local(2024, 3, 5, 23, 59), now, "Today"},
        {"23:59 yesterday asked at 00:01", local(2024, 3, 4, 23, 59), local(2024, 3, 5, 0, 1), "Yesterday"},
        {"two days ago this year", local(2024, 3, 3, 8), now, "Mar 3"},
        {"no leading zero on the day", local(2024, 1, 9), now, "Jan 9"},
        {"last year adds the year", local(2023, 12, 31, 23, 59), local(2024, 1, 2), "Dec 31, 2023"},
        {"yesterday across the new year", local(2023, 12, 31, 23, 59), local(2024, 1, 1, 0, 1), "Yesterday"},
        {"tomorrow is a plain date", local(2024, 3, 6, 9), now, "Mar 6"},
        {"next year adds the year", local(2025, 2, 1), now, "Feb 1, 2025"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dayLabel(c.date, c.now), c.expected) << c.name;
}

// Runs the test body in a time zone with daylight-saving changes, restoring
// the process's zone afterwards.
class DayLabelInBerlin : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = qgetenv("TZ");
        // qgetenv gives an empty array both for an unset and for an empty variable, so this flag
        // is what lets TearDown choose between restoring and unsetting.
        hadZone_ = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", "Europe/Berlin");
        // Makes the C library read TZ again; changing the variable alone need not take effect.
        tzset();
    }

    void TearDown() override
    {
        if (hadZone_)
            qputenv("TZ", saved_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray saved_;
    bool hadZone_ = false;
};

TEST_F(DayLabelInBerlin, ShortAndLongDaysStillCountAsOneDay)
{
    // 31 March 2024 lasts 23 hours in Berlin, 27 October 2024 lasts 25.
    ASSERT_EQ(local(2024, 3, 31, 0).secsTo(local(2024, 4, 1, 0)), 23 * 3600) << "time zone not applied";
    EXPECT_EQ(dayLabel(local(2024, 3, 31, 12), local(2024, 4, 1, 10)), "Yesterday");
    // Noon on the 30th to 10:00 on the 1st is 45 hours, which whole 24-hour steps would count as
    // one day. By calendar it is two, hence a date and not "Yesterday".
    EXPECT_EQ(dayLabel(local(2024, 3, 30, 12), local(2024, 4, 1, 10)), "Mar 30");
    EXPECT_EQ(dayLabel(local(2024, 10, 27, 12), local(2024, 10, 28, 10)), "Yesterday");
    // 24 hours and 59 minutes apart, yet still the same day.
    EXPECT_EQ(dayLabel(local(2024, 10, 27, 0), local(2024, 10, 27, 23, 59)), "Today");
}

TEST_F(DayLabelInBerlin, DatesInOtherZonesAreReadInLocalTime)
{
    // 00:30 in Berlin is still the previous day in UTC.
    const QDateTime justAfterMidnight = local(2024, 3, 5, 0, 30).toUTC();
    ASSERT_EQ(justAfterMidnight.date(), QDate(2024, 3, 4));
    EXPECT_EQ(dayLabel(justAfterMidnight, local(2024, 3, 5, 15)), "Today");
}

TEST_F(DayLabelInBerlin, TheInboxFilesUtcDatesUnderLocalDaysAcrossTheLongDay)
{
    // The store hands dates out in UTC. 27 October 2024 lasts 25 hours in
    // Berlin: 00:30 and 23:30 that day are one day apart by the clock but
    // share a separator, and 23:59 the day before has its own.
    const auto mail = [](const QString& remoteId, const QDateTime& at) {
        return ThreadSummary{.latest = StoredMessage{.accountId = "me@x.test", .remoteId = remoteId, .sentAt = at.toUTC()},
                             .count = 1};
    };
    InboxListModel model;
    model.showThreads({mail("late", local(2024, 10, 27, 23, 30)), mail("early", local(2024, 10, 27, 0, 30)),
                       mail("before", local(2024, 10, 26, 23, 59))},
                      local(2024, 10, 28, 9));
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        // Flattens both kinds of row into one list: a separator gives its label, a thread its
        // date.
        rows << (index.data(InboxListModel::KindRole) == "day" ? index.data(InboxListModel::LabelRole).toString()
                                                                : index.data(InboxListModel::DateRole).toString());
    }
    // Three threads and two separators make five rows; a third separator would mean that the long
    // day was split.
    EXPECT_EQ(rows, QStringList({"YESTERDAY", "Oct 27", "Oct 27", "OCT 26", "Oct 26"}));
}

}  // namespace
}  // namespace fenro
