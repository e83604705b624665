#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <vector>

namespace fenro {

// When each snoozed message wakes. Failures are raised to the caller.
class SnoozeStore {
public:
    virtual ~SnoozeStore() = default;

    virtual QCoro::Task<> setSnooze(QString accountId, QString remoteId, QDateTime until) = 0;
    // Remote ids whose wake time is at or before `now`.
    virtual QCoro::Task<std::vector<QString>> dueSnoozes(QString accountId, QDateTime now) = 0;
    virtual QCoro::Task<> clearSnooze(QString accountId, QString remoteId) = 0;
};

}  // namespace fenro
