/*
 * Starts one coroutine per timer shot and lets them share a state object that outlives restarts,
 * so passes of one scheduler do not overlap, even across `stop` and `start`.
 */
#include "core/logging/log.h"
#include "mail/sync/sync_scheduler.h"

namespace fenro {

SyncScheduler::SyncScheduler(TickAction tick, std::shared_ptr<TimerFactory> timers)
    : state_(std::make_shared<TickState>(TickState{.tick = std::move(tick)})), timers_(std::move(timers))
{
}

SyncScheduler::~SyncScheduler()
{
    stop();
}

void SyncScheduler::start()
{
    stop();
    timer_ = timers_->periodic(period, [state = state_] { runTick(state); });
}

void SyncScheduler::stop()
{
    if (timer_)
        timer_->cancel();
    timer_.reset();
}

QCoro::Task<> SyncScheduler::runTick(std::shared_ptr<TickState> state)
{
    if (state->running)
        co_return;
    state->running = true;
    try {
        co_await state->tick();
    } catch (...) {
        // A failed pass is reported by the pass itself; the next tick tries again.
        qCWarning(logSync) << "scheduled pass failed:" << currentFailureKind();
    }
    // Reached after a failed pass too, because the catch swallows the exception; a flag left true
    // would make every later tick return at once.
    state->running = false;
}

}  // namespace fenro
