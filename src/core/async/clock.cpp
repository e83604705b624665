#include "core/async/clock.h"

#include <QTimer>

namespace fenro {
namespace {

class QtTimer final : public Timer {
public:
    QtTimer(std::chrono::milliseconds interval, bool singleShot, std::function<void()> onTimeout)
    {
        timer_.setSingleShot(singleShot);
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
