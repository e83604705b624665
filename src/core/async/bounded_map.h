#pragma once

#include <QCoro/QCoroTask>

#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

namespace fenro {

// Runs `start` on every item with at most `limit` of the tasks running at
// once, and answers their results in the items' order. Tasks start at once;
// awaiting the oldest before starting another keeps the bound and the order.
template <typename Result, typename Item>
QCoro::Task<std::vector<Result>> mapBounded(std::vector<Item> items, std::size_t limit,
                                            std::function<QCoro::Task<Result>(Item)> start)
{
    std::deque<QCoro::Task<Result>> inFlight;
    std::vector<Result> results;
    results.reserve(items.size());
    auto next = items.begin();
    while (next != items.end() || !inFlight.empty()) {
        while (next != items.end() && inFlight.size() < limit)
            inFlight.push_back(start(std::move(*next++)));
        QCoro::Task<Result> oldest = std::move(inFlight.front());
        inFlight.pop_front();
        results.push_back(co_await std::move(oldest));
    }
    co_return results;
}

}  // namespace fenro
