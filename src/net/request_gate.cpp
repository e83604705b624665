/*
 * Counts free places and queues those who must wait. release takes the places on a waiter's behalf
 * before waking it, so enter does not subtract them again after its wait.
 */
#include "net/request_gate.h"

#include <QCoro/QCoroFuture>

#include <algorithm>

namespace fenro {

RequestGate::Pass::~Pass()
{
    if (gate_)
        gate_->release(places_);
}

QCoro::Task<RequestGate::Pass> RequestGate::enter(int wanted)
{
    // With 4 places, asking for 6 takes 4, as 6 could never be free; asking for 0 takes 1.
    const int places = std::clamp(wanted, 1, places_);
    if (waiting_.empty() && free_ >= places) {
        free_ -= places;
        co_return Pass(this, places);
    }
    auto admitted = std::make_shared<QPromise<void>>();
    admitted->start();
    const QFuture<void> turn = admitted->future();
    waiting_.push_back({.places = places, .admitted = std::move(admitted)});
    co_await turn;
    co_return Pass(this, places);
}

void RequestGate::release(int places)
{
    free_ += places;
    // First come, first served: a large request is not overtaken for good.
    while (!waiting_.empty() && free_ >= waiting_.front().places) {
        Waiter next = std::move(waiting_.front());
        waiting_.pop_front();
        free_ -= next.places;
        next.admitted->finish();
    }
}

}  // namespace fenro
