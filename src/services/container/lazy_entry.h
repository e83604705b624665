#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace fenro {

// One entry of the service graph: built by its builder on first read, then
// shared by every reader. An entry with a disposal step can be discarded: the
// step runs on the current instance and the next read builds a fresh one.
template <typename T>
class LazyEntry {
public:
    using Builder = std::function<std::shared_ptr<T>()>;
    using Disposal = std::function<void(T&)>;

    explicit LazyEntry(Builder build, Disposal dispose = {})
        : build_(std::move(build)), dispose_(std::move(dispose))
    {
    }
    LazyEntry(const LazyEntry&) = delete;
    LazyEntry& operator=(const LazyEntry&) = delete;
    ~LazyEntry() { discard(); }

    std::shared_ptr<T> get()
    {
        if (!value_)
            value_ = build_();
        return value_;
    }

    bool isBuilt() const { return value_ != nullptr; }

    void discard()
    {
        auto discarded = std::exchange(value_, nullptr);
        if (discarded && dispose_)
            dispose_(*discarded);
    }

private:
    Builder build_;
    Disposal dispose_;
    std::shared_ptr<T> value_;
};

}  // namespace fenro
