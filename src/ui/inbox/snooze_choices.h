#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <vector>

namespace fenro {

// 08:00 local time on `day`.
QDateTime morningOf(const QDate& day);

// One fixed choice of the snooze picker and the time it wakes the message.
struct SnoozeChoice {
    QString label{};
    QDateTime wakeAt{};
};

// What the snooze picker offers when opened at `now` (local time).
struct SnoozeChoices {
    // "Later today", "Tomorrow morning", "Next week", in that order.
    std::vector<SnoozeChoice> fixed{};
    // The days "Pick a day…" offers: from `firstDay` (preselected) to `lastDay`.
    QDate firstDay{};
    QDate lastDay{};
};

inline const QString pickADayLabel = QStringLiteral("Pick a day…");

SnoozeChoices snoozeChoicesAt(const QDateTime& now);

}  // namespace fenro
