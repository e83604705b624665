/*
 * Simulates timers without waiting: `advance` moves the time from one due timer to the next and
 * runs the callbacks synchronously on the calling thread. The clock's list holds the entries, and
 * the handle given to the caller refers to its entry weakly, so a handle may outlive the clock.
 * Cancelling only clears a flag; the entry itself is dropped at the end of a later `advance`.
 */
#include "manual_clock.h"

#include <algorithm>

namespace fenro::test {
namespace {

class ManualTimer final : public Timer {
public:
    explicit ManualTimer(std::weak_ptr<ManualClock::Scheduled> scheduled) : scheduled_(std::move(scheduled)) {}
    // Dropping the handle stops the timer, so a caller must keep it for as long as the callback is
    // wanted.
    ~ManualTimer() override { cancel(); }

    void cancel() override
    {
        if (auto scheduled = scheduled_.lock())
            scheduled->active = false;
    }

    bool isActive() const override
    {
        auto scheduled = scheduled_.lock();
        return scheduled && scheduled->active;
    }

private:
    std::weak_ptr<ManualClock::Scheduled> scheduled_;
};

}  // namespace

ManualClock::ManualClock(QDateTime start) : now_(std::move(start)) {}

std::unique_ptr<Timer> ManualClock::singleShot(std::chrono::milliseconds delay, std::function<void()> onTimeout)
{
    return arm(delay, false, std::move(onTimeout));
}

std::unique_ptr<Timer> ManualClock::periodic(std::chrono::milliseconds interval, std::function<void()> onTimeout)
{
    return arm(interval, true, std::move(onTimeout));
}

std::unique_ptr<Timer> ManualClock::arm(std::chrono::milliseconds delay, bool repeats,
                                        std::function<void()> onTimeout)
{
    auto scheduled = std::make_shared<Scheduled>(
        Scheduled{now_.addMSecs(delay.count()), delay, repeats, true, std::move(onTimeout)});
    timers_.push_back(scheduled);
    return std::make_unique<ManualTimer>(scheduled);
}

std::shared_ptr<ManualClock::Scheduled> ManualClock::nextDueBy(const QDateTime& limit) const
{
    std::shared_ptr<Scheduled> next;
    for (const auto& timer : timers_) {
        // The strict comparison lets the timer armed first win when two are due at the same
        // moment.
        if (timer->active && timer->dueAt <= limit && (!next || timer->dueAt < next->dueAt))
            next = timer;
    }
    return next;
}

void ManualClock::advance(std::chrono::milliseconds span)
{
    const QDateTime target = now_.addMSecs(span.count());
    // The next timer is looked up afresh each round, so timers armed by a callback also fire if
    // they fall within the span. For example, a 4 s periodic timer advanced by 10 s fires at 4 and
    // 8, and is next due at 12.
    while (auto timer = nextDueBy(target)) {
        now_ = timer->dueAt;
        // The step is at least 1 ms; with an interval of 0 the timer would stay due and this loop
        // would never end.
        if (timer->repeats)
            timer->dueAt = timer->dueAt.addMSecs(std::max<qint64>(timer->interval.count(), 1));
        else
            timer->active = false;
        auto callback = timer->onTimeout;  // the callback may cancel or re-arm timers
        callback();
    }
    now_ = target;
    std::erase_if(timers_, [](const auto& timer) { return !timer->active; });
}

int ManualClock::activeTimerCount() const
{
    return static_cast<int>(std::count_if(timers_.begin(), timers_.end(), [](const auto& timer) { return timer->active; }));
}

}  // namespace fenro::test
