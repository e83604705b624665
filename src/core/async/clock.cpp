#include "core/async/clock.h"

#include <QTimer>

namespace fenro {
namespace {

class QtTimer final : public Timer {
public:
    QtTimer(std::chrono::milliseconds interval, bool singleShot, std::function<void()> onTimeout)
    {
        timer_.setSingleShot(singleShot);
        // A coarse timer may fire up to 5% early. Timers here are armed for a
        // moment that must have come when they fire (an outbox entry's send
        // time), so they keep to the millisecond.
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(interval);
        QObject::connect(&timer_, &QTimer::timeout, std::move(onTimeout));
        timer_.start();
    }

    void cancel() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

}  // namespace

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

std::unique_ptr<Timer> SystemClock::singleShot(std::chrono::milliseconds delay, std::function<void()> onTimeout)
{
    return std::make_unique<QtTimer>(delay, true, std::move(onTimeout));
}

std::unique_ptr<Timer> SystemClock::periodic(std::chrono::milliseconds interval, std::function<void()> onTimeout)
{
    return std::make_unique<QtTimer>(interval, false, std::move(onTimeout));
}

}  // namespace fenro
