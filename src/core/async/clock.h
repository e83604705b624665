#pragma once

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>

namespace fenro {

// Reads the current local time. Everything that looks at the clock takes one,
// so that tests can move time by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

// A running timer. Destroying the handle cancels the timer.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

// Arms timers whose callbacks run on the event loop.
class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    virtual std::unique_ptr<Timer> singleShot(std::chrono::milliseconds delay, std::function<void()> onTimeout) = 0;
    virtual std::unique_ptr<Timer> periodic(std::chrono::milliseconds interval, std::function<void()> onTimeout) = 0;
};

// Wall-clock time and QTimer-based timers, for the running application.
class SystemClock final : public Clock, public TimerFactory {
public:
    QDateTime now() const override;
    std::unique_ptr<Timer> singleShot(std::chrono::milliseconds delay, std::function<void()> onTimeout) override;
    std::unique_ptr<Timer> periodic(std::chrono::milliseconds interval, std::function<void()> onTimeout) override;
};

}  // namespace fenro
