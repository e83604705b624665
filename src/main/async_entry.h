#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QPromise>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace fenro {

// A service-graph entry whose builder is asynchronous. The first reader starts
// the build; every reader that arrives before it finishes awaits the same
// build, so the service is made exactly once. A failed build reaches every
// waiting reader and leaves the entry empty for the next read.
template <typename T>
class AsyncEntry {
public:
    using Builder = std::function<QCoro::Task<std::shared_ptr<T>>()>;

    explicit AsyncEntry(Builder build) : build_(std::move(build)) {}
    AsyncEntry(const AsyncEntry&) = delete;
    AsyncEntry& operator=(const AsyncEntry&) = delete;

    QCoro::Task<std::shared_ptr<T>> get()
    {
        if (value_)
            co_return std::shared_ptr<T>(value_);  // a copy: QCoro moves from named lvalues
        if (!pending_)
            startBuild();
        QFuture<std::shared_ptr<T>> pending = *pending_;
        co_return co_await pending;
    }

private:
    void startBuild()
    {
        auto promise = std::make_shared<QPromise<std::shared_ptr<T>>>();
        promise->start();
        pending_ = promise->future();
        runBuild(std::move(promise));
    }

    QCoro::Task<> runBuild(std::shared_ptr<QPromise<std::shared_ptr<T>>> promise)
    {
        std::exception_ptr failure;
        try {
            value_ = co_await build_();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            pending_.reset();
            promise->setException(failure);
        } else {
            promise->addResult(value_);
        }
        promise->finish();
    }

    Builder build_;
    std::shared_ptr<T> value_;
    std::optional<QFuture<std::shared_ptr<T>>> pending_;
};

}  // namespace fenro
