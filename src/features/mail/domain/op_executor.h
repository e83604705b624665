#pragma once

#include "features/mail/domain/pending_operation_queue.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace fenro {

class MailProvider;

// Replays queued operations against one account's provider. A new executor is
// made for every drain.
class OpExecutor {
public:
    using Filter = std::function<bool(const PendingOperation&)>;

    OpExecutor(std::shared_ptr<PendingOperationQueue> queue, std::shared_ptr<MailProvider> provider);

    // Applies, in order, the operations of the current pending list that
    // `filter` accepts: a success completes the operation, a failure is
    // recorded on it. Operations that an overlapping drain is applying, or
    // that it finished meanwhile, are left alone. Never raises for a provider
    // failure.
    QCoro::Task<> drain(Filter filter);

    // Only operations whose payload names this account.
    static Filter forAccount(QString accountId);

private:
    QCoro::Task<> apply(PendingOperation operation);

    std::shared_ptr<PendingOperationQueue> queue_;
    std::shared_ptr<MailProvider> provider_;
};

}  // namespace fenro
