#pragma once

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <vector>

namespace fenro {

// A service's usage limit counted over a sliding window, such as Gmail's
// quota units per user per minute: a request waits until what it costs fits
// beside what was spent within the last window.
//
// The service counts a request when it arrives, some time between its
// sending and its answer: a spend counts from its sending until `settle`
// moves it to the answer, so that the window seen here never ends before the
// service's does.
class UsageWindow {
public:
    using Ticket = std::uint64_t;

    UsageWindow(int units, std::chrono::milliseconds window) : units_(units), window_(window) {}

    // Waits until `cost` more units fit, and counts them as spent now. A cost
    // larger than the whole limit waits for an empty window.
    QCoro::Task<Ticket> spend(int cost);
    // Counts the spend from now on: its answer has arrived.
    void settle(Ticket ticket);

private:
    using Clock = std::chrono::steady_clock;
    struct Spent {
        Ticket ticket = 0;
        Clock::time_point at{};
        int units = 0;
    };
    // Forgets what was spent before `start`; answers the units still counted
    // and when the oldest of them leaves the window.
    int unitsSince(Clock::time_point start, Clock::time_point& oldest);

    int units_;
    std::chrono::milliseconds window_;
    std::vector<Spent> spent_;
    Ticket next_ = 0;
};

}  // namespace fenro
