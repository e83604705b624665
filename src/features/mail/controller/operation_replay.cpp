/*
 * Records a message's change in the shared queue and later replays one account's changes through
 * that account's provider. enqueue only adds to the queue; the server is contacted in drain.
 */
#include "features/mail/controller/operation_replay.h"

#include "core/logging/log.h"
#include "features/mail/domain/op_executor.h"

namespace fenro {
namespace {

const QString accountKey = QStringLiteral("account");

}  // namespace

OperationReplay::OperationReplay(std::shared_ptr<PendingOperationQueue> queue, ProviderSource providers)
    : queue_(std::move(queue)), providers_(std::move(providers))
{
}

void OperationReplay::enqueue(OperationType type, const StoredMessage& message, QVariantMap extraPayload)
{
    // insert replaces an entry with the same key, so the message's own account wins over one
    // passed in extraPayload.
    extraPayload.insert(accountKey, message.accountId);
    queue_->enqueue(type, std::move(extraPayload), message.remoteId);
}

QCoro::Task<> OperationReplay::drain(QString accountId)
{
    try {
        // A provider that cannot be had raises here, before the executor exists, so the queue is
        // left untouched.
        auto provider = co_await providers_(accountId);
        OpExecutor executor(queue_, provider);
        co_await executor.drain(OpExecutor::forAccount(accountId));
    } catch (...) {
        // The operations stay queued for the account's next drain.
        qCWarning(logQueue) << "queue of account" << accountId << "not drained:" << currentFailureKind();
    }
}

}  // namespace fenro
