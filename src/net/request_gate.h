#pragma once

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QPromise>

#include <deque>
#include <memory>

namespace fenro {

// Bounds how many requests one mailbox has in flight at once, as a service
// that refuses more (Outlook's four per mailbox) asks. A request holds its
// places from `enter` until its pass is dropped; waiters go in turn.
class RequestGate {
public:
    // Holds places of the gate until destroyed.
    class Pass {
    public:
        Pass(RequestGate* gate, int places) : gate_(gate), places_(places) {}
        Pass(Pass&& other) noexcept : gate_(other.gate_), places_(other.places_) { other.gate_ = nullptr; }
        Pass& operator=(Pass&&) = delete;
        Pass(const Pass&) = delete;
        ~Pass();

    private:
        RequestGate* gate_;
        int places_;
    };

    explicit RequestGate(int places) : free_(places), places_(places) {}
    RequestGate(const RequestGate&) = delete;
    RequestGate& operator=(const RequestGate&) = delete;

    int places() const { return places_; }
    // Waits until `wanted` places (at most all of them) are free and takes them.
    QCoro::Task<Pass> enter(int wanted);

private:
    struct Waiter {
        int places = 0;
        std::shared_ptr<QPromise<void>> admitted{};
    };
    void release(int places);

    int free_;
    int places_;
    std::deque<Waiter> waiting_;
};

}  // namespace fenro
