/*
 * Replays a copied list of one account's pending operations, one after another, turning each into
 * a single provider call. drain hands an operation to apply, then either removes it from the queue
 * or passes it to recordFailure, which lets the store count the attempt. Provider exceptions are
 * caught inside the loop, while the queue calls stand outside the try, so a store failure leaves
 * drain.
 */
#include "mail/sync/op_executor.h"

#include "core/logging/log.h"
#include "mail/provider/mail_provider.h"
#include "mail/provider/provider_errors.h"
#include "store/records/mail_vocabulary.h"

#include <QSet>

namespace fenro {
namespace {

// These keys must match the ones used where payloads are filled. A changed spelling would raise no
// error: the lookup would miss and the fallback would be used.
const QString mailboxKey = QStringLiteral("mailbox");
const QString fromKey = QStringLiteral("from");
const QString rfcMessageIdKey = QStringLiteral("rfcMessageId");

// The fallback covers a missing key only; a key that holds an empty string yields that empty
// string.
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

OpExecutor::OpExecutor(std::shared_ptr<OperationQueueStore> queue, std::shared_ptr<MailProvider> provider,
                       AbandonedListener abandoned)
    : queue_(std::move(queue)), provider_(std::move(provider)), abandoned_(std::move(abandoned))
{
}

QCoro::Task<> OpExecutor::drain(QString accountId)
{
    // The list is a local copy, so an operation queued while this coroutine is suspended waits for
    // the next drain.
    const auto pending = co_await queue_->pendingOperations(accountId);
    // Suppose the queue is read A, star B, archive A. If the first fails, A is held back, B is
    // still starred, and the archive of A is skipped without being counted as a failure.
    QSet<QString> heldBack;
    for (const PendingOperation& operation : pending) {
        if (heldBack.contains(operation.target))
            continue;
        // C++ forbids co_await inside a catch handler, so the outcome is carried out of the try in
        // this flag and the queue is updated below.
        bool applied = false;
        try {
            co_await apply(operation);
            applied = true;
        } catch (const SignInRefused&) {
            // Nothing reaches the server until the person signs in again:
            // the operations wait for that, uncounted.
            qCWarning(logQueue) << "queue of" << pending.size() << "operations held until the account signs in again";
            co_return;
        } catch (...) {
            // Provider failures only count against the operation.
            qCInfo(logQueue) << "operation" << operation.id << enumName(operationTypeNames, operation.type)
                             << "failed, attempt" << operation.attempts + 1 << ":" << currentFailureKind();
        }
        if (applied) {
            co_await queue_->removeOperation(accountId, operation.id);
            continue;
        }
        // This also applies when the failure turns out to be the last one, so the message's later
        // operations wait even if this one is abandoned.
        heldBack.insert(operation.target);
        co_await recordFailure(operation);
    }
}

QCoro::Task<> OpExecutor::recordFailure(PendingOperation operation)
{
    const auto counted = co_await queue_->recordOperationFailure(operation.accountId, operation.id);
    // The decision uses the count returned by the store, since the operation passed in still has
    // the old one. If the limit were 5, counts 1 to 4 would end here and 5 would go on to the
    // listener.
    if (!counted || counted->attempts < OperationQueueStore::maxAttempts)
        co_return;
    qCWarning(logQueue) << "operation" << counted->id << enumName(operationTypeNames, counted->type)
                        << "abandoned after" << counted->attempts << "failures";
    // Calling an empty std::function throws, so a missing listener is skipped.
    if (abandoned_)
        abandoned_(*counted);
}

QCoro::Task<> OpExecutor::apply(PendingOperation operation)
{
    // Refers to the parameter copy in this coroutine's frame, so it stays valid across the awaits
    // below.
    const QString& target = operation.target;
    // There is no default case: a type without a case would fall through without an exception, and
    // drain would remove it as applied. Each new OperationType needs its own case.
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
        // A payload with only mailbox set to the inbox calls restoreToInbox with the archive as
        // the source folder and no rfcMessageId.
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
    // Sends the wanted state and not a toggle, so a retry asks for the same result.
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
