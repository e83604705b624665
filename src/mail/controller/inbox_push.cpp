/*
 * Runs one looping coroutine per watched account that waits on the provider and calls the change
 * handler when the inbox changed. A failed wait ends the coroutine, and retryLater starts a new
 * one from a timer. Coroutines can outlive the object, so after awaiting they check the shared
 * alive flag before touching a member.
 */
#include "mail/controller/inbox_push.h"

#include "core/logging/log.h"
#include "mail/provider/mail_provider.h"

#include <algorithm>
#include <exception>

namespace fenro {

InboxPush::InboxPush(ProviderSource providers, std::shared_ptr<TimerFactory> timers, ChangeHandler onChange)
    : providers_(std::move(providers)), timers_(std::move(timers)), onChange_(std::move(onChange))
{
}

InboxPush::~InboxPush()
{
    *alive_ = false;
    // The flag is already false, so a wait that ends during stopWaiting() leaves run() without
    // touching this object.
    for (auto& [accountId, watch] : watches_) {
        if (watch.provider)
            watch.provider->stopWaiting();
    }
}

void InboxPush::watch(const QString& accountId)
{
    if (watches_.contains(accountId))
        return;
    watches_[accountId] = Watch{};
    run(accountId);
}

QCoro::Task<> InboxPush::run(QString accountId)
{
    // A copy in the coroutine frame keeps the flag readable after the object is gone.
    const std::shared_ptr<bool> alive = alive_;
    for (;;) {
        InboxWait outcome = InboxWait::quiet;
        std::exception_ptr failure;
        try {
            // Each task is named before it is awaited (see core/async/README.md).
            QCoro::Task<std::shared_ptr<MailProvider>> providing = providers_(accountId);
            std::shared_ptr<MailProvider> provider = co_await std::move(providing);
            if (!*alive)
                co_return;
            watches_[accountId].provider = provider;
            QCoro::Task<InboxWait> waiting = provider->waitForInboxChange();
            outcome = co_await std::move(waiting);
        } catch (...) {
            qCWarning(logSync) << "waiting for new mail failed:" << currentFailureKind();
            failure = std::current_exception();
        }
        if (!*alive)
            co_return;
        if (failure) {
            retryLater(accountId);
            co_return;
        }
        watches_[accountId].failures = 0;
        // The entry stays in watches_, so a later watch() for this account does nothing.
        if (outcome == InboxWait::unsupported)
            co_return;
        if (outcome == InboxWait::changed) {
            try {
                QCoro::Task<> pass = onChange_();
                co_await std::move(pass);
            } catch (...) {
                // The pass published its own error; waiting goes on.
                qCWarning(logSync) << "the pass after new mail failed:" << currentFailureKind();
            }
        }
        if (!*alive)
            co_return;
    }
}

void InboxPush::retryLater(const QString& accountId)
{
    Watch& watch = watches_[accountId];
    const auto doublings = std::min(watch.failures, 16);
    // Pauses run 2 s, 4 s, 8 s up to 256 s at the eighth failure in a row, then stay at 300 s. The
    // cap of 16 doublings keeps the shift from overflowing.
    const auto pause = std::min<std::chrono::milliseconds>(firstRetry * (1LL << doublings), longestRetry);
    ++watch.failures;
    watch.spentRetry = std::move(watch.retry);
    watch.retry = timers_->singleShot(pause, [this, accountId, alive = alive_] {
        if (*alive)
            run(accountId);
    });
}

}  // namespace fenro
