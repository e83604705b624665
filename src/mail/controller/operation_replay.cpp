/*
 * Queues local changes as operations and sends them to the server account by account. record
 * writes to the store alone, so it works without a connection, and drain does the sending through
 * an OpExecutor. draining_ and drainAgain_ keep passes for one account from overlapping.
 * Operations that were given up can be announced, retried or discarded by id.
 */
#include "mail/controller/operation_replay.h"

#include "core/logging/log.h"

#include <QUuid>

namespace fenro {

OperationReplay::OperationReplay(StoreSource<OperationQueueStore> store, ProviderSource providers,
                                 OpExecutor::AbandonedListener abandoned)
    : store_(std::move(store)), providers_(std::move(providers)), abandoned_(std::move(abandoned))
{
}

QCoro::Task<> OperationReplay::record(LocalChange change, OperationType type, StoredMessage message,
                                      QVariantMap extraPayload)
{
    auto store = co_await store_();
    // Named before the co_await: g++ 12 destroys a braced temporary of a
    // co_await expression twice.
    PendingOperation operation{
        .id = QUuid::createUuid().toString(QUuid::WithoutBraces),
        .accountId = message.accountId,
        .type = type,
        .target = message.remoteId,
        .payload = std::move(extraPayload),
    };
    co_await store->applyAndQueue(std::move(change), std::move(operation));
}

QCoro::Task<> OperationReplay::drain(QString accountId)
{
    // A second call during a pass does not wait for it: it leaves a note in drainAgain_ and
    // returns, and the running call makes another pass.
    if (draining_.contains(accountId)) {
        drainAgain_.insert(accountId);
        co_return;
    }
    draining_.insert(accountId);
    do {
        // Cleared before the pass, not after, so that a request arriving while the pass is
        // suspended is kept and causes one more round.
        drainAgain_.remove(accountId);
        co_await drainOnce(accountId);
    } while (drainAgain_.contains(accountId));
    // Always reached after a failed pass too, because drainOnce catches every exception; otherwise
    // the account would stay marked and later drains would return at once.
    draining_.remove(accountId);
}

QCoro::Task<> OperationReplay::drainOnce(QString accountId)
{
    try {
        auto store = co_await store_();
        auto provider = co_await providers_(accountId);
        OpExecutor executor(store, provider, abandoned_);
        co_await executor.drain(accountId);
    } catch (...) {
        // The operations stay queued for the account's next drain.
        qCWarning(logQueue) << "queue not drained:" << currentFailureKind();
    }
}

QCoro::Task<> OperationReplay::announceAbandoned(std::vector<QString> accountIds)
{
    // Declared outside the try so that what was read before a failure is still announced: if the
    // second account fails, the first one's operations are kept.
    std::vector<PendingOperation> abandoned;
    try {
        auto store = co_await store_();
        for (const QString& accountId : accountIds) {
            const auto ofAccount = co_await store->abandonedOperations(accountId);
            abandoned.insert(abandoned.end(), ofAccount.begin(), ofAccount.end());
        }
    } catch (...) {
        // They are told again at the next restore.
        qCWarning(logQueue) << "abandoned operations not read:" << currentFailureKind();
    }
    if (!abandoned_)
        co_return;
    // Outside the try, so an exception from the listener reaches the caller.
    for (const PendingOperation& operation : abandoned)
        abandoned_(operation);
}

QCoro::Task<> OperationReplay::retry(QString accountId, QString operationId)
{
    auto store = co_await store_();
    co_await store->retryOperation(accountId, operationId);
    co_await drain(accountId);
}

QCoro::Task<> OperationReplay::discard(QString accountId, QString operationId)
{
    auto store = co_await store_();
    const auto abandoned = co_await store->abandonedOperations(accountId);
    // Only an abandoned operation may be removed; the id of one still waiting to be sent, or an
    // unknown id, is ignored without an error.
    const bool isAbandoned = std::any_of(abandoned.begin(), abandoned.end(), [&](const PendingOperation& operation) {
        return operation.id == operationId;
    });
    if (isAbandoned)
        co_await store->removeOperation(accountId, operationId);
}

}  // namespace fenro
