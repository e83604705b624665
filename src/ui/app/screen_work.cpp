/*
 * Runs a screen's coroutines and decides where their failures end. The run methods differ in the
 * function they hand to settle, which awaits the task, logs what it throws and passes the error
 * text on. guard and endIfGone throw ScreenGone inside the work, and settle ends it there. The
 * coroutines hold the State by shared_ptr, so they can still read it after the ScreenWork is
 * destroyed.
 */
#include "ui/app/screen_work.h"

#include "core/logging/error_text.h"
#include "core/logging/log.h"

namespace fenro {
namespace {

// The runners discard the returned task, so the coroutine keeps its own copies of the arguments.
// `what` is copied only as a pointer: its text must stay valid until the task ends, as a string
// literal does.
QCoro::Task<> settle(std::shared_ptr<const ScreenWork::State> state, const char* what, QCoro::Task<> task,
                     ScreenWork::FailureShower show)
{
    try {
        co_await std::move(task);
    } catch (const ScreenGone&) {
        qCDebug(state->category) << what << "dropped: its screen has gone";
    } catch (...) {
        qCWarning(state->category) << what << "failed:" << currentFailureKind();
        if (show)
            show(errorText(std::current_exception()));
    }
}

QCoro::Task<> guardedVoid(std::shared_ptr<const ScreenWork::State> state, QCoro::Task<> task)
{
    // The failure is held back until the screen has been checked: if the screen has gone,
    // ScreenGone takes its place, otherwise the caller gets the original exception.
    std::exception_ptr failure;
    try {
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    detail::endIfGone(*state);
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace

ScreenWork::ScreenWork(QObject* screen, Category category)
    : state_(std::make_shared<State>(State{.screen = screen, .category = category, .notices = {}}))
{
}

void ScreenWork::setNotices(std::shared_ptr<Notices> notices)
{
    state_->notices = std::move(notices);
}

const std::shared_ptr<Notices>& ScreenWork::notices() const
{
    return state_->notices;
}

void ScreenWork::notify(Notice notice) const
{
    if (state_->notices)
        state_->notices->show(std::move(notice));
}

void ScreenWork::run(const char* what, QCoro::Task<> task, QString noticePrefix) const
{
    // A notice needs no screen: it shows even when the page that started the work has gone.
    std::shared_ptr<const State> state = state_;
    settle(state_, what, std::move(task), [state, noticePrefix](const QString& reason) {
        if (state->notices)
            state->notices->show({.text = noticePrefix + reason});
    });
}

void ScreenWork::run(const char* what, QCoro::Task<> task, FailureShower show) const
{
    std::shared_ptr<const State> state = state_;
    settle(state_, what, std::move(task), [state, show = std::move(show)](const QString& reason) {
        // Checked when the failure arrives, not when the run starts, since the screen may go in
        // between.
        if (state->screen && show)
            show(reason);
    });
}

void ScreenWork::runQuietly(const char* what, QCoro::Task<> task) const
{
    settle(state_, what, std::move(task), {});
}

QCoro::Task<> ScreenWork::guard(QCoro::Task<> task) const
{
    return guardedVoid(state_, std::move(task));
}

void ScreenWork::endIfGone() const
{
    detail::endIfGone(*state_);
}

namespace detail {

void endIfGone(const ScreenWork::State& state)
{
    if (!state.screen)
        throw ScreenGone{};
}

}  // namespace detail

}  // namespace fenro
