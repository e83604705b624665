#pragma once

#include "store/contracts/mailbox_store.h"
#include "store/queue/pending_operation.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace fenro {

// The local half of a user's change to one message.
struct LocalChange {
    MessageFlagChanges flags{};
    // The folder the message moves to, if it moves.
    std::optional<QString> folder{};
};

// The queue of server changes that stand for the user's local changes, kept
// per account until the server has taken them, across restarts. An
// operation is "pending" until it is replayed, or "abandoned" once it failed
// maxAttempts times; abandoned operations wait for the user to retry or
// discard them. Failures are raised to the caller.
class OperationQueueStore {
public:
    static constexpr int maxAttempts = 5;

    virtual ~OperationQueueStore() = default;

    // Applies `change` to the stored message and queues `operation` for the
    // server, merged with the message's pending operations as
    // operationMerge::merge says, as one write: both or neither.
    virtual QCoro::Task<> applyAndQueue(LocalChange change, PendingOperation operation) = 0;
    // The account's pending operations, in the order they were queued.
    virtual QCoro::Task<std::vector<PendingOperation>> pendingOperations(QString accountId) = 0;
    // The account's abandoned operations, in the order they were queued.
    virtual QCoro::Task<std::vector<PendingOperation>> abandonedOperations(QString accountId) = 0;
    // Whether a server change of the message is still pending.
    virtual QCoro::Task<bool> hasQueuedChange(QString accountId, QString remoteId) = 0;
    // Removes the operation: the server took it, or the user discarded it.
    virtual QCoro::Task<> removeOperation(QString accountId, QString operationId) = 0;
    // Counts a failed replay of a pending operation; the one that reaches
    // maxAttempts becomes abandoned. The operation as counted, or none when
    // it is not pending.
    virtual QCoro::Task<std::optional<PendingOperation>> recordOperationFailure(QString accountId,
                                                                                QString operationId) = 0;
    // Makes an abandoned operation pending again, its failures forgotten, in
    // its old place in the queue.
    virtual QCoro::Task<> retryOperation(QString accountId, QString operationId) = 0;
};

}  // namespace fenro
