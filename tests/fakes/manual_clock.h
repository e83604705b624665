#pragma once

#include "core/async/clock.h"

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace fenro::test {

// A clock and timer factory that only move when a test says so. `advance`
// fires every timer that falls due in the covered span, in time order, with
// `now()` set to each timer's due time while its callback runs.
class ManualClock final : public Clock, public TimerFactory {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 3, 14), QTime(9, 0)));

    QDateTime now() const override { return now_; }
    std::unique_ptr<Timer> singleShot(std::chrono::milliseconds delay, std::function<void()> onTimeout) override;
    std::unique_ptr<Timer> periodic(std::chrono::milliseconds interval, std::function<void()> onTimeout) override;

    void advance(std::chrono::milliseconds span);
    void setNow(QDateTime now) { now_ = std::move(now); }
    // Timers armed and not yet finished or cancelled.
    int activeTimerCount() const;

    struct Scheduled {
        QDateTime dueAt;
        std::chrono::milliseconds interval;
        bool repeats = false;
        bool active = true;
        std::function<void()> onTimeout;
    };

private:
    std::unique_ptr<Timer> arm(std::chrono::milliseconds delay, bool repeats, std::function<void()> onTimeout);
    std::shared_ptr<Scheduled> nextDueBy(const QDateTime& limit) const;

    QDateTime now_;
    std::vector<std::shared_ptr<Scheduled>> timers_;
};

}  // namespace fenro::test
