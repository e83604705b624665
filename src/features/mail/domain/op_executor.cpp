/*
 * Replays pending operations against the provider, one at a time. drain walks a copy of the
 * pending list, claims each operation the filter accepts and has apply turn it into a single
 * provider call, then releases the claim and reports the outcome to the queue. A failed operation
 * does not stop the ones after it.
 */
#include "features/mail/domain/op_executor.h"

#include "core/logging/log.h"
#include "features/mail/domain/mail_provider.h"
#include "features/mail/domain/mail_vocabulary.h"

namespace fenro {
namespace {

const QString mailboxKey = QStringLiteral("mailbox");
const QString fromKey = QStringLiteral("from");
const QString rfcMessageIdKey = QStringLiteral("rfcMessageId");

// The fallback stands in only for a missing key; a key that is present with a value that has no
// text form yields an empty string.
QString payloadText(const PendingOperation& operation, const QString& key, const QString& fallback)
{
    return operation.payload.contains(key) ? operation.payload.value(key).toString() : fallback;
}

std::optional<QString> optionalPayloadText(const PendingOperation& operation, const QString& key)
{
    if (!operation.payload.contains(key))
        return std::nullopt;
    return operation.payload.value(key).toString();
}

}  // namespace

OpExecutor::OpExecutor(std::shared_ptr<PendingOperationQueue> queue, std::shared_ptr<MailProvider> provider)
    : queue_(std::move(queue)), provider_(std::move(provider))
{
}

OpExecutor::Filter OpExecutor::forAccount(QString accountId)
{
    // The id is captured by value, so the filter stays usable after the caller's string is gone.
    return [accountId](const PendingOperation& operation) { return operation.accountId() == accountId; };
}

QCoro::Task<> OpExecutor::drain(Filter filter)
{
    // The live list can change while apply is suspended, so the loop needs its own copy;
    // operations queued from here on wait for another drain.
    const auto snapshot = queue_->pending();
    for (const PendingOperation& operation : snapshot) {
        // The filter is asked first because a claim is only given back further down: claiming an
        // operation and then skipping it would leave it marked as in flight.
        if (!filter(operation) || !queue_->claim(operation.id))
            continue;
        bool applied = false;
        try {
            co_await apply(operation);
            applied = true;
        } catch (...) {
            // Provider failures only count against the operation.
            qCInfo(logQueue) << "operation" << operation.id << enumName(operationTypeNames, operation.type)
                             << "failed, attempt" << operation.attempts + 1 << ":" << currentFailureKind();
        }
        // Reached after success and failure alike, since the handler above swallows everything.
        queue_->release(operation.id);
        if (applied)
            queue_->complete(operation.id);
        else
            queue_->recordFailure(operation.id);
    }
}

QCoro::Task<> OpExecutor::apply(PendingOperation operation)
{
    // Refers to the by-value parameter, which lives in the coroutine frame, so it stays valid
    // across the awaits.
    const QString& target = operation.target;
    switch (operation.type) {
    case OperationType::markRead:
        co_await provider_->markRead(target, true);
        break;
    case OperationType::markUnread:
        co_await provider_->markRead(target, false);
        break;
    case OperationType::archive:
        co_await provider_->move(target, vocabulary::folder::archive);
        break;
    case OperationType::move: {
        const QString mailbox = payloadText(operation, mailboxKey, vocabulary::folder::archive);
        // Returning to the inbox is a provider call of its own, which also takes the folder the
        // message came from and, when the payload has one, its rfcMessageId. A payload without a
        // mailbox means the archive.
        if (mailbox == vocabulary::folder::inbox) {
            co_await provider_->restoreToInbox(target, payloadText(operation, fromKey, vocabulary::folder::archive),
                                               optionalPayloadText(operation, rfcMessageIdKey));
        } else {
            co_await provider_->move(target, mailbox);
        }
        break;
    }
    case OperationType::deleteMessage:
        co_await provider_->deleteMessage(target);
        break;
    case OperationType::star:
        co_await provider_->setStarred(target, true);
        break;
    case OperationType::unstar:
        co_await provider_->setStarred(target, false);
        break;
    case OperationType::markSpam:
        co_await provider_->markSpam(target);
        break;
    }
}

}  // namespace fenro
