#pragma once

#include "core/async/clock.h"
#include "store/queries/mail_sources.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace fenro {

// Keeps each watched account's provider waiting for changes to INBOX (IDLE
// for IMAP) and runs `onChange` for every change the server reports, so new
// mail is stored and notified within seconds, as on any pass. A wait that
// failed (a dropped connection) is tried again after a pause that doubles
// from `firstRetry` up to `longestRetry`; a provider that cannot push is left
// to the periodic pass. Destroying it stops every wait.
class InboxPush {
public:
    using ChangeHandler = std::function<QCoro::Task<>()>;

    static constexpr std::chrono::milliseconds firstRetry{2'000};
    static constexpr std::chrono::milliseconds longestRetry{5 * 60'000};

    InboxPush(ProviderSource providers, std::shared_ptr<TimerFactory> timers, ChangeHandler onChange);
    ~InboxPush();

    InboxPush(const InboxPush&) = delete;
    InboxPush& operator=(const InboxPush&) = delete;

    // Starts waiting on the account's INBOX unless it already does.
    void watch(const QString& accountId);

private:
    struct Watch {
        std::shared_ptr<MailProvider> provider{};
        int failures = 0;
        std::unique_ptr<Timer> retry{};
        // The previous retry, kept until the next one: it may be the timer
        // whose callback is running.
        std::unique_ptr<Timer> spentRetry{};
    };

    QCoro::Task<> run(QString accountId);
    void retryLater(const QString& accountId);

    ProviderSource providers_;
    std::shared_ptr<TimerFactory> timers_;
    ChangeHandler onChange_;
    std::map<QString, Watch> watches_;
    // Cleared on destruction: a wait that ends afterwards touches nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace fenro
