#pragma once

#include "ui/app/notices.h"

#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace fenro {

// Thrown into a screen's work that resumes after its screen has gone: the
// work ends there, and its runner drops it without a word. It is not a
// std::exception, so no handler of failures takes it for one.
struct ScreenGone {};

// How a screen runs its work. The screen owns one and starts every task
// through it: the runner alone knows whether the screen still lives, logs
// each failure under the screen's category, and shows it, as a notice or in
// a way the screen chooses. Copies share the screen, so an action that
// outlives a page (the "Undo" of a notice) still reports its failure.
class ScreenWork {
public:
    using Category = const QLoggingCategory& (*)();
    // Shows the failure's text the screen's own way (an error line, say); it
    // is called only while the screen lives.
    using FailureShower = std::function<void(const QString& reason)>;

    ScreenWork(QObject* screen, Category category);

    // Where notices go from now on (null: nowhere).
    void setNotices(std::shared_ptr<Notices> notices);
    const std::shared_ptr<Notices>& notices() const;
    // Shows a notice when there is anywhere to show it.
    void notify(Notice notice) const;

    // Runs `task`; a failure is logged as `what` failing and shown as a
    // notice: `noticePrefix` followed by the failure's text.
    void run(const char* what, QCoro::Task<> task, QString noticePrefix = {}) const;
    // Runs `task`; a failure is logged and handed to `show`.
    void run(const char* what, QCoro::Task<> task, FailureShower show) const;
    // Runs `task` whose failure the person need not hear of (the screen keeps
    // what it showed); a failure is logged only.
    void runQuietly(const char* what, QCoro::Task<> task) const;

    // Awaits `task` inside the screen's work; when the screen has gone by the
    // time it finishes, the work ends there (by ScreenGone) instead of
    // touching the screen.
    QCoro::Task<> guard(QCoro::Task<> task) const;
    template <typename T>
    QCoro::Task<T> guard(QCoro::Task<T> task) const;
    // The same for a step no task wraps (the next event of a stream): ends
    // the work here when the screen has gone. Call it on a copy of the
    // screen's runner, which outlives the screen.
    void endIfGone() const;

    // `callback` as a function that does nothing once the screen has gone,
    // for the listeners a screen hands to longer-lived services.
    template <typename Callback>
    auto whileOpen(Callback callback) const
    {
        return [state = state_, callback = std::move(callback)](auto&&... arguments) {
            if (state->screen)
                callback(std::forward<decltype(arguments)>(arguments)...);
        };
    }

    struct State {
        QPointer<QObject> screen;
        Category category;
        std::shared_ptr<Notices> notices;
    };

private:
    std::shared_ptr<State> state_;
};

namespace detail {

// Throws ScreenGone when the screen of `state` has gone.
void endIfGone(const ScreenWork::State& state);

template <typename T>
QCoro::Task<T> guarded(std::shared_ptr<const ScreenWork::State> state, QCoro::Task<T> task)
{
    std::optional<T> value;
    std::exception_ptr failure;
    try {
        value.emplace(co_await std::move(task));
    } catch (...) {
        failure = std::current_exception();
    }
    endIfGone(*state);
    if (failure)
        std::rethrow_exception(failure);
    co_return std::move(*value);
}

}  // namespace detail

template <typename T>
QCoro::Task<T> ScreenWork::guard(QCoro::Task<T> task) const
{
    return detail::guarded<T>(state_, std::move(task));
}

}  // namespace fenro
