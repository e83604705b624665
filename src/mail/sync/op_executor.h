#pragma once

#include "store/contracts/operation_queue_store.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace fenro {

class MailProvider;

// Replays one account's queued operations against its provider. A new
// executor is made for every drain.
class OpExecutor {
public:
    // Called with each operation given up after its last allowed failure.
    using AbandonedListener = std::function<void(const PendingOperation&)>;

    OpExecutor(std::shared_ptr<OperationQueueStore> queue, std::shared_ptr<MailProvider> provider,
               AbandonedListener abandoned);

    // Applies the account's pending operations in queueing order: a success
    // removes the operation, a failure is counted on it and holds back the
    // message's later operations until the next drain, so that the server
    // sees each message's changes in the order the user made them. A refused
    // sign-in ends the drain and counts against no operation. Never raises
    // for a provider failure; a store failure is raised.
    QCoro::Task<> drain(QString accountId);

private:
    QCoro::Task<> apply(PendingOperation operation);
    // Counts the failure and tells the listener when it was the last one.
    QCoro::Task<> recordFailure(PendingOperation operation);

    std::shared_ptr<OperationQueueStore> queue_;
    std::shared_ptr<MailProvider> provider_;
    AbandonedListener abandoned_;
};

}  // namespace fenro
