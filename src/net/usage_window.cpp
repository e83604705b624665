/*
 * Keeps a list of recent spends and lets a new one in when it fits beside them. Counting and
 * adding happen without a suspension between them, so two waiting coroutines cannot claim the same
 * room.
 */
#include "net/usage_window.h"

#include <QCoro/QCoroTimer>

#include <algorithm>

namespace fenro {

int UsageWindow::unitsSince(Clock::time_point start, Clock::time_point& oldest)
{
    std::erase_if(spent_, [start](const Spent& spent) { return spent.at <= start; });
    int units = 0;
    oldest = Clock::time_point::max();
    for (const Spent& spent : spent_) {
        units += spent.units;
        oldest = std::min(oldest, spent.at);
    }
    return units;
}

QCoro::Task<UsageWindow::Ticket> UsageWindow::spend(int cost)
{
    for (;;) {
        const auto now = Clock::now();
        Clock::time_point oldest;
        const int used = unitsSince(now - window_, oldest);
        // With a limit of 100 and 60 used, a cost of 40 goes ahead and 50 waits.
        if (spent_.empty() || used + cost <= units_) {
            spent_.push_back({.ticket = ++next_, .at = now, .units = cost});
            co_return next_;
        }
        const auto freed = oldest + window_ - now;
        // The cast cuts off fractions of a millisecond; the extra one makes sure the oldest spend
        // has left on waking.
        co_await QCoro::sleepFor(std::chrono::duration_cast<std::chrono::milliseconds>(freed) +
                                 std::chrono::milliseconds(1));
    }
}

void UsageWindow::settle(Ticket ticket)
{
    const auto found = std::find_if(spent_.begin(), spent_.end(), [ticket](const Spent& spent) { return spent.ticket == ticket; });
    if (found != spent_.end())
        found->at = Clock::now();
}

}  // namespace fenro
