#pragma once

#include "core/async/clock.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

namespace fenro {

// Runs the synchronisation pass every five minutes. The first tick comes one
// period after `start`; a tick that finds the previous pass still running is
// dropped, not queued.
class SyncScheduler {
public:
    static constexpr std::chrono::seconds period{300};

    using TickAction = std::function<QCoro::Task<>()>;

    SyncScheduler(TickAction tick, std::shared_ptr<TimerFactory> timers);
    ~SyncScheduler();
    SyncScheduler(const SyncScheduler&) = delete;
    SyncScheduler& operator=(const SyncScheduler&) = delete;

    void start();
    void stop();
    bool hasTimer() const { return timer_ != nullptr; }

private:
    // Shared with running ticks, so that a tick finishing after the
    // scheduler is gone touches nothing that was freed.
    struct TickState {
        TickAction tick;
        bool running = false;
    };

    static QCoro::Task<> runTick(std::shared_ptr<TickState> state);

    std::shared_ptr<TickState> state_;
    std::shared_ptr<TimerFactory> timers_;
    std::unique_ptr<Timer> timer_;
};

}  // namespace fenro
