#pragma once

#include "features/mail/domain/pending_operation.h"

#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <vector>

namespace fenro {

// The in-memory queue of provider operations waiting to be replayed. It merges
// repeated and opposite requests for the same message, counts failures and
// gives up on an operation after its fifth one, telling the listener set
// with setAbandonedListener. Nothing is persisted.
class PendingOperationQueue {
public:
    static constexpr int maxAttempts = 5;

    // `microsNow` reads the current time in microseconds since the epoch; the
    // default reads the system clock.
    explicit PendingOperationQueue(std::function<qint64()> microsNow = {});

    // The operation that now stands for the request: an existing one of the
    // same type and target, or a new one appended after dropping any pending
    // opposite operation for the target.
    PendingOperation enqueue(OperationType type, QVariantMap payload, QString target);

    // A copy of the pending list, in queueing order.
    std::vector<PendingOperation> pending() const { return pending_; }
    // Called with each operation given up after its fifth failure.
    using AbandonedListener = std::function<void(const PendingOperation&)>;
    void setAbandonedListener(AbandonedListener listener) { abandoned_ = std::move(listener); }

    // Removes every pending operation with this id.
    void complete(const QString& id);
    // Raises the operation's attempts; the fifth failure drops it and tells
    // the abandoned-operation listener.
    void recordFailure(const QString& id);

    // Marks a pending operation as being applied. False when it is no longer
    // pending or another drain is applying it already, so that overlapping
    // drains never apply one operation twice.
    bool claim(const QString& id);
    void release(const QString& id);

private:
    PendingOperation* findPending(const QString& id);

    std::function<qint64()> microsNow_;
    std::vector<PendingOperation> pending_;
    AbandonedListener abandoned_;
    QSet<QString> inFlight_;
    qint64 sequence_ = 0;
};

}  // namespace fenro
