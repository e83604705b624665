#include "net/usage_window.h"

#include <QCoro/QCoroTimer>

namespace fenro {

void UsageWindow::forgetOlderThan(Clock::time_point start)
{
    while (!spent_.empty() && spent_.front().at <= start) {
        inWindow_ -= spent_.front().units;
        spent_.pop_front();
    }
}

QCoro::Task<> UsageWindow::spend(int cost)
{
    for (;;) {
        const auto now = Clock::now();
        forgetOlderThan(now - window_);
        if (spent_.empty() || inWindow_ + cost <= units_) {
            spent_.push_back({.at = now, .units = cost});
            inWindow_ += cost;
            co_return;
        }
        const auto freed = spent_.front().at + window_ - now;
        co_await QCoro::sleepFor(std::chrono::duration_cast<std::chrono::milliseconds>(freed) +
                                 std::chrono::milliseconds(1));
    }
}

}  // namespace fenro
