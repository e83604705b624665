/*
 * Keeps provider operations in a list in memory, in the order they were queued. A request is
 * merged on entry by type and target; after that an operation is addressed by its id. A caller
 * claims an id before applying it and releases it afterwards, while completing it or reaching the
 * failure limit takes it off the list. Claims are held in a set apart from the list, so completing
 * an operation does not release its claim.
 */
#include "features/mail/domain/pending_operation_queue.h"

#include "core/logging/log.h"

#include <algorithm>
#include <chrono>
#include <optional>

namespace fenro {
namespace {

qint64 systemMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::optional<OperationType> oppositeOf(OperationType type)
{
    switch (type) {
    case OperationType::markRead:
        return OperationType::markUnread;
    case OperationType::markUnread:
        return OperationType::markRead;
    case OperationType::star:
        return OperationType::unstar;
    case OperationType::unstar:
        return OperationType::star;
    // Moves, deletions and spam marks have no opposite, so they never displace a queued operation.
    default:
        return std::nullopt;
    }
}

}  // namespace

PendingOperationQueue::PendingOperationQueue(std::function<qint64()> microsNow)
    : microsNow_(microsNow ? std::move(microsNow) : systemMicros)
{
}

PendingOperation PendingOperationQueue::enqueue(OperationType type, QVariantMap payload, QString target)
{
    const auto same = std::find_if(pending_.begin(), pending_.end(), [&](const PendingOperation& operation) {
        return operation.type == type && operation.target == target;
    });
    if (same != pending_.end())
        return *same;

    // A queued markRead followed by markUnread leaves only markUnread, placed at the end of the
    // list.
    if (const auto opposite = oppositeOf(type)) {
        std::erase_if(pending_, [&](const PendingOperation& operation) {
            return operation.type == *opposite && operation.target == target;
        });
    }

    // The running number keeps ids distinct within one microsecond, as in "op-1000-0" and
    // "op-1000-1".
    PendingOperation operation{
        .id = QStringLiteral("op-%1-%2").arg(microsNow_()).arg(sequence_++),
        .type = type,
        .target = std::move(target),
        .payload = std::move(payload),
        .attempts = 0,
    };
    pending_.push_back(operation);
    return operation;
}

// The pointer leads into the list and is valid only until the list next changes.
PendingOperation* PendingOperationQueue::findPending(const QString& id)
{
    const auto found = std::find_if(pending_.begin(), pending_.end(),
                                    [&](const PendingOperation& operation) { return operation.id == id; });
    return found == pending_.end() ? nullptr : &*found;
}

void PendingOperationQueue::complete(const QString& id)
{
    std::erase_if(pending_, [&](const PendingOperation& operation) { return operation.id == id; });
}

void PendingOperationQueue::recordFailure(const QString& id)
{
    PendingOperation* operation = findPending(id);
    if (!operation)
        return;
    ++operation->attempts;
    if (operation->attempts < maxAttempts)
        return;
    // Copied first, because removing the entry invalidates the pointer. At 4 attempts this failure
    // makes 5, so the operation leaves the list before the listener hears of it.
    const PendingOperation abandoned = *operation;
    complete(id);
    qCWarning(logQueue) << "operation" << abandoned.id << enumName(operationTypeNames, abandoned.type) << "of account"
                        << abandoned.accountId() << "abandoned after" << abandoned.attempts << "failures";
    if (abandoned_)
        abandoned_(abandoned);
}

bool PendingOperationQueue::claim(const QString& id)
{
    // An id that has left the list cannot be claimed, even when the caller still holds an older
    // copy of the pending list.
    if (!findPending(id) || inFlight_.contains(id))
        return false;
    inFlight_.insert(id);
    return true;
}

void PendingOperationQueue::release(const QString& id)
{
    inFlight_.remove(id);
}

}  // namespace fenro
