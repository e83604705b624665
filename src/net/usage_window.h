#pragma once

#include <QCoro/QCoroTask>

#include <chrono>
#include <deque>

namespace fenro {

// A service's usage limit counted over a sliding window, such as Gmail's
// quota units per user per minute: a request waits until what it costs fits
// beside what was spent within the last window.
class UsageWindow {
public:
    UsageWindow(int units, std::chrono::milliseconds window) : units_(units), window_(window) {}

    // Waits until `cost` more units fit, and counts them as spent now. A cost
    // larger than the whole limit waits for an empty window.
    QCoro::Task<> spend(int cost);

private:
    using Clock = std::chrono::steady_clock;
    struct Spent {
        Clock::time_point at{};
        int units = 0;
    };
    void forgetOlderThan(Clock::time_point start);

    int units_;
    std::chrono::milliseconds window_;
    std::deque<Spent> spent_;
    int inWindow_ = 0;
};

}  // namespace fenro
