#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QPromise>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace fenro {

// A value an asynchronous builder makes once and the owner then keeps. The
// first reader starts the build; readers that arrive while it runs await the
// same build, so the builder runs once. A failed build reaches every reader
// waiting on it and is forgotten, so the next read builds again.
//
// The build holds its own state, so the readers waiting on it get their answer
// even when this object is dropped meanwhile; what the builder itself uses
// must stay valid until the build ends.
template <typename T>
class AsyncOnce {
public:
    using Builder = std::function<QCoro::Task<std::shared_ptr<T>>()>;

    explicit AsyncOnce(Builder build) : build_(std::move(build)) {}
    AsyncOnce(const AsyncOnce&) = delete;
    AsyncOnce& operator=(const AsyncOnce&) = delete;

    QCoro::Task<std::shared_ptr<T>> get()
    {
        if (state_->value)
            co_return std::shared_ptr<T>(state_->value);  // a copy: QCoro moves from named lvalues
        // A build that ends without suspending has already cleared `pending`.
        QFuture<std::shared_ptr<T>> pending = state_->pending ? *state_->pending : startBuild();
        co_return co_await pending;
    }

private:
    struct State {
        std::shared_ptr<T> value;
        std::optional<QFuture<std::shared_ptr<T>>> pending;
    };
    using Promise = QPromise<std::shared_ptr<T>>;

    QFuture<std::shared_ptr<T>> startBuild()
    {
        auto promise = std::make_shared<Promise>();
        promise->start();
        QFuture<std::shared_ptr<T>> future = promise->future();
        state_->pending = future;
        runBuild(build_, state_, std::move(promise));
        return future;
    }

    static QCoro::Task<> runBuild(Builder build, std::shared_ptr<State> state, std::shared_ptr<Promise> promise)
    {
        std::shared_ptr<T> built;
        std::exception_ptr failure;
        try {
            built = co_await build();
        } catch (...) {
            failure = std::current_exception();
        }
        state->pending.reset();
        if (failure) {
            promise->setException(failure);
        } else {
            state->value = built;
            promise->addResult(built);
        }
        promise->finish();
    }

    Builder build_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace fenro
