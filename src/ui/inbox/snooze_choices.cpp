/*
 * Works out the snooze times from the local form of the given moment, either some hours on or at
 * 08:00 of a later day.
 */
#include "ui/inbox/snooze_choices.h"

namespace fenro {

QDateTime morningOf(const QDate& day)
{
    return QDateTime(day, QTime(8, 0));
}

SnoozeChoices snoozeChoicesAt(const QDateTime& now)
{
    const QDateTime local = now.toLocalTime();
    const QDate tomorrow = local.addSecs(24 * 3600).date();
    // Monday is 1 and Sunday 7, so this is always the coming Monday.
    const QDate comingMonday = local.date().addDays(8 - local.date().dayOfWeek());
    // On a Wednesday (3) the coming Monday is 8 - 3 = 5 days off, on a Monday 7 and on a Sunday 1.
    return SnoozeChoices{
        .fixed = {{QStringLiteral("Later today"), local.addSecs(3 * 3600)},
                  {QStringLiteral("Tomorrow morning"), morningOf(tomorrow)},
                  {QStringLiteral("Next week"), morningOf(comingMonday)}},
        .firstDay = tomorrow,
        .lastDay = local.addDays(365).date(),
    };
}

}  // namespace fenro
