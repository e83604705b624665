/*
 * Forwards store operations to an inner store after one check that can make them fail instead.
 * Each store method gives failIfAsked its own name, then awaits the same operation on the object
 * it wraps, moving its arguments along. The check comes first, so an operation told to fail never
 * reaches the inner store and leaves its data as it was. As the methods are coroutines, the error
 * travels in the returned task and is raised where the caller awaits it, not at the call. The name
 * literals are kept equal to the method names by hand; nothing ties them together at build time.
 */
#include "fakes/failing_store_roles.h"

#include <stdexcept>

namespace fenro::test {

// Looks the name up afresh on each call, so a test can add a name once its setup has gone through
// and take it out again to let a retry succeed. The match is exact and case-sensitive:
// "deletedraft" or a misspelt name makes nothing fail and raises no complaint. With "deleteDraft"
// in the set, the error reads "deleteDraft: database is locked".
void FailureSwitch::failIfAsked(const char* operation) const
{
    // The set holds QString, so the plain literal is converted for the lookup; Latin-1 is enough
    // because the names passed in are ASCII.
    if (failing.contains(QString::fromLatin1(operation)))
        throw std::runtime_error(std::string(operation) + ": database is locked");
}

// The parameters are taken by value so that the coroutine frame owns them while the inner call is
// suspended; references could dangle by then. Moving them on is fine because nothing reads them
// after the forward.
QCoro::Task<> FailingAccountStore::registerAccount(QString accountId, QString providerType)
{
    failIfAsked("registerAccount");
    co_await accounts_->registerAccount(std::move(accountId), std::move(providerType));
}

// Waits for the inner task and passes its result on. An exception the inner store raises itself
// comes out the same way, so a caller can meet errors here that were not asked for through the
// set.
QCoro::Task<std::vector<QString>> FailingAccountStore::accountIds()
{
    failIfAsked("accountIds");
    co_return co_await accounts_->accountIds();
}

// An empty optional from the inner store is passed on as it is and stays distinct from an
// asked-for failure, which is an exception and gives no value at all.
QCoro::Task<std::optional<QString>> FailingAccountStore::providerTypeOf(QString accountId)
{
    failIfAsked("providerTypeOf");
    co_return co_await accounts_->providerTypeOf(std::move(accountId));
}

QCoro::Task<> FailingAccountStore::markConnected(QString accountId, QDateTime at)
{
    failIfAsked("markConnected");
    co_await accounts_->markConnected(std::move(accountId), std::move(at));
}

QCoro::Task<std::optional<QDateTime>> FailingAccountStore::connectedAt(QString accountId)
{
    failIfAsked("connectedAt");
    co_return co_await accounts_->connectedAt(std::move(accountId));
}

// The check covers the clearing as a whole. Once past it the inner store does all the work, and
// naming another operation such as deleteDraft can't stop it halfway, as calls the inner store
// makes on itself don't come back through this wrapper.
QCoro::Task<> FailingAccountStore::clearAccount(QString accountId)
{
    failIfAsked("clearAccount");
    co_await accounts_->clearAccount(std::move(accountId));
}

QCoro::Task<std::optional<QString>> FailingAccountStore::signatureOf(QString accountId)
{
    failIfAsked("signatureOf");
    co_return co_await accounts_->signatureOf(std::move(accountId));
}

// An absent html and an empty string reach the inner store as different values; this layer doesn't
// fold one into the other.
QCoro::Task<> FailingAccountStore::setSignature(QString accountId, std::optional<QString> html)
{
    failIfAsked("setSignature");
    co_await accounts_->setSignature(std::move(accountId), std::move(html));
}

QCoro::Task<bool> FailingAccountStore::signInNeeded(QString accountId)
{
    failIfAsked("signInNeeded");
    co_return co_await accounts_->signInNeeded(std::move(accountId));
}

// Reading and writing the mark have separate names, so the write can fail while signInNeeded goes
// on answering with the value from before.
QCoro::Task<> FailingAccountStore::setSignInNeeded(QString accountId, bool needed)
{
    failIfAsked("setSignInNeeded");
    co_await accounts_->setSignInNeeded(std::move(accountId), needed);
}

QCoro::Task<> FailingMailboxStore::upsertMessage(StoredMessage message)
{
    failIfAsked("upsertMessage");
    co_await mailbox_->upsertMessage(std::move(message));
}

QCoro::Task<> FailingMailboxStore::removeMessage(QString accountId, QString remoteId)
{
    failIfAsked("removeMessage");
    co_await mailbox_->removeMessage(std::move(accountId), std::move(remoteId));
}

// One check covers the whole vector, so an asked-for failure keeps back all the messages, not a
// part of them. Naming "upsertMessage" has no effect here, since the vector is handed over in one
// call and not split into single upserts.
QCoro::Task<> FailingMailboxStore::storeSyncedMessages(std::vector<SyncedMessage> messages)
{
    failIfAsked("storeSyncedMessages");
    co_await mailbox_->storeSyncedMessages(std::move(messages));
}

QCoro::Task<> FailingMailboxStore::applyServerStates(QString accountId, std::vector<ServerStateChange> changes)
{
    failIfAsked("applyServerStates");
    co_await mailbox_->applyServerStates(std::move(accountId), std::move(changes));
}

QCoro::Task<std::vector<StoredMessage>> FailingMailboxStore::messagesFor(QString accountId, int limit)
{
    failIfAsked("messagesFor");
    co_return co_await mailbox_->messagesFor(std::move(accountId), std::move(limit));
}

// Offset and limit go on unchecked and unclamped, so negative or oversized values get whatever
// answer the inner store gives them.
QCoro::Task<std::vector<StoredMessage>> FailingMailboxStore::inboxPage(QString accountId, int offset, int limit)
{
    failIfAsked("inboxPage");
    co_return co_await mailbox_->inboxPage(std::move(accountId), offset, limit);
}

QCoro::Task<MailboxCounts> FailingMailboxStore::countsFor(QString accountId)
{
    failIfAsked("countsFor");
    co_return co_await mailbox_->countsFor(std::move(accountId));
}

QCoro::Task<std::vector<StoredMessage>> FailingMailboxStore::messagesIn(QString accountId, QString folder)
{
    failIfAsked("messagesIn");
    co_return co_await mailbox_->messagesIn(std::move(accountId), std::move(folder));
}

QCoro::Task<std::vector<StoredMessage>> FailingMailboxStore::starredMessages(QString accountId)
{
    failIfAsked("starredMessages");
    co_return co_await mailbox_->starredMessages(std::move(accountId));
}

QCoro::Task<std::optional<StoredMessage>> FailingMailboxStore::findMessage(QString accountId, QString remoteId)
{
    failIfAsked("findMessage");
    co_return co_await mailbox_->findMessage(std::move(accountId), std::move(remoteId));
}

QCoro::Task<std::vector<FoundMessage>> FailingMailboxStore::messagesInThread(QString accountId, QString threadId)
{
    failIfAsked("messagesInThread");
    co_return co_await mailbox_->messagesInThread(std::move(accountId), std::move(threadId));
}

QCoro::Task<std::vector<FoundMessage>> FailingMailboxStore::searchMessages(QString accountId, MessageQuery query,
                                                                           int limit)
{
    failIfAsked("searchMessages");
    co_return co_await mailbox_->searchMessages(std::move(accountId), std::move(query), limit);
}

QCoro::Task<> FailingMailboxStore::setMessageFlags(QString accountId, QString remoteId, MessageFlagChanges changes)
{
    failIfAsked("setMessageFlags");
    co_await mailbox_->setMessageFlags(std::move(accountId), std::move(remoteId), std::move(changes));
}

QCoro::Task<> FailingMailboxStore::setFolder(QString accountId, QString remoteId, QString folder)
{
    failIfAsked("setFolder");
    co_await mailbox_->setFolder(std::move(accountId), std::move(remoteId), std::move(folder));
}

QCoro::Task<std::optional<StoredBody>> FailingMailboxStore::bodyFor(QString accountId, QString remoteId)
{
    failIfAsked("bodyFor");
    co_return co_await mailbox_->bodyFor(std::move(accountId), std::move(remoteId));
}

QCoro::Task<> FailingMailboxStore::saveBody(QString accountId, QString remoteId, std::optional<QString> plainText,
                                            std::optional<QString> html)
{
    failIfAsked("saveBody");
    co_await mailbox_->saveBody(std::move(accountId), std::move(remoteId), std::move(plainText), std::move(html));
}

QCoro::Task<std::vector<MailAttachment>> FailingMailboxStore::attachmentsFor(QString accountId, QString remoteId)
{
    failIfAsked("attachmentsFor");
    co_return co_await mailbox_->attachmentsFor(std::move(accountId), std::move(remoteId));
}

QCoro::Task<> FailingMailboxStore::saveAttachments(QString accountId, QString remoteId,
                                                   std::vector<MailAttachment> attachments)
{
    failIfAsked("saveAttachments");
    co_await mailbox_->saveAttachments(std::move(accountId), std::move(remoteId), std::move(attachments));
}

QCoro::Task<std::optional<SyncCursorData>> FailingSyncCursorStore::cursorFor(QString accountId, QString mailbox)
{
    failIfAsked("cursorFor");
    co_return co_await cursors_->cursorFor(std::move(accountId), std::move(mailbox));
}

// With "saveCursor" told to fail and "storeSyncedMessages" not, a test gets the state in which new
// messages are stored while the cursor still has its old value.
QCoro::Task<> FailingSyncCursorStore::saveCursor(QString accountId, QString mailbox, SyncCursorData cursor)
{
    failIfAsked("saveCursor");
    co_await cursors_->saveCursor(std::move(accountId), std::move(mailbox), std::move(cursor));
}

QCoro::Task<std::optional<MailingListHeaders>> FailingMailingListStore::mailingListOf(QString accountId,
                                                                                     QString remoteId)
{
    failIfAsked("mailingListOf");
    co_return co_await lists_->mailingListOf(std::move(accountId), std::move(remoteId));
}

QCoro::Task<> FailingMailingListStore::noteListLeft(QString accountId, QString listKey, QDateTime at)
{
    failIfAsked("noteListLeft");
    co_await lists_->noteListLeft(std::move(accountId), std::move(listKey), std::move(at));
}

QCoro::Task<std::optional<QDateTime>> FailingMailingListStore::listLeftAt(QString accountId, QString listKey)
{
    failIfAsked("listLeftAt");
    co_return co_await lists_->listLeftAt(std::move(accountId), std::move(listKey));
}

QCoro::Task<std::optional<QString>> FailingAiResultStore::aiResultFor(QString feature, QString subject)
{
    failIfAsked("aiResultFor");
    co_return co_await results_->aiResultFor(std::move(feature), std::move(subject));
}

// Failing this while aiResultFor works leaves a result that was produced but not kept: the next
// lookup gives what the inner store held before.
QCoro::Task<> FailingAiResultStore::saveAiResult(QString feature, QString subject, QString text, QString billingSource)
{
    failIfAsked("saveAiResult");
    co_await results_->saveAiResult(std::move(feature), std::move(subject), std::move(text), std::move(billingSource));
}

QCoro::Task<> FailingSnoozeStore::setSnooze(QString accountId, QString remoteId, QDateTime until)
{
    failIfAsked("setSnooze");
    co_await snoozes_->setSnooze(std::move(accountId), std::move(remoteId), std::move(until));
}

// The time comes from the caller and no clock is read here, so a test can pick any moment; which
// snoozes count as due is left to the inner store.
QCoro::Task<std::vector<QString>> FailingSnoozeStore::dueSnoozes(QString accountId, QDateTime now)
{
    failIfAsked("dueSnoozes");
    co_return co_await snoozes_->dueSnoozes(std::move(accountId), std::move(now));
}

QCoro::Task<> FailingSnoozeStore::clearSnooze(QString accountId, QString remoteId)
{
    failIfAsked("clearSnooze");
    co_await snoozes_->clearSnooze(std::move(accountId), std::move(remoteId));
}

QCoro::Task<std::vector<LocalDraft>> FailingDraftStore::draftsFor(QString accountId, std::optional<QString> status)
{
    failIfAsked("draftsFor");
    co_return co_await drafts_->draftsFor(std::move(accountId), std::move(status));
}

QCoro::Task<> FailingDraftStore::saveDraft(LocalDraft draft)
{
    failIfAsked("saveDraft");
    co_await drafts_->saveDraft(std::move(draft));
}

QCoro::Task<> FailingDraftStore::deleteDraft(QString accountId, QString draftId)
{
    failIfAsked("deleteDraft");
    co_await drafts_->deleteDraft(std::move(accountId), std::move(draftId));
}

QCoro::Task<std::vector<SenderRule>> FailingSenderRuleStore::senderRules(QString accountId)
{
    failIfAsked("senderRules");
    co_return co_await senderRules_->senderRules(std::move(accountId));
}

QCoro::Task<> FailingSenderRuleStore::saveSenderRule(QString accountId, SenderRule rule)
{
    failIfAsked("saveSenderRule");
    co_await senderRules_->saveSenderRule(std::move(accountId), std::move(rule));
}

// Takes the rule itself and not an id, so which stored rule it matches is decided by the inner
// store.
QCoro::Task<> FailingSenderRuleStore::deleteSenderRule(QString accountId, SenderRule rule)
{
    failIfAsked("deleteSenderRule");
    co_await senderRules_->deleteSenderRule(std::move(accountId), std::move(rule));
}

QCoro::Task<QSet<QString>> FailingSenderRuleStore::knownCorrespondents(QString accountId)
{
    failIfAsked("knownCorrespondents");
    co_return co_await senderRules_->knownCorrespondents(std::move(accountId));
}

QCoro::Task<std::vector<Correspondent>> FailingSenderRuleStore::correspondentsMatching(QString text, int limit)
{
    failIfAsked("correspondentsMatching");
    co_return co_await senderRules_->correspondentsMatching(std::move(text), limit);
}

// The local change and its queued operation go over in one call after one check, so an asked-for
// failure leaves neither of them with the inner store. No name makes one half fail without the
// other.
QCoro::Task<> FailingOperationQueueStore::applyAndQueue(LocalChange change, PendingOperation operation)
{
    failIfAsked("applyAndQueue");
    co_await queue_->applyAndQueue(std::move(change), std::move(operation));
}

QCoro::Task<std::vector<PendingOperation>> FailingOperationQueueStore::pendingOperations(QString accountId)
{
    failIfAsked("pendingOperations");
    co_return co_await queue_->pendingOperations(std::move(accountId));
}

QCoro::Task<std::vector<PendingOperation>> FailingOperationQueueStore::abandonedOperations(QString accountId)
{
    failIfAsked("abandonedOperations");
    co_return co_await queue_->abandonedOperations(std::move(accountId));
}

QCoro::Task<bool> FailingOperationQueueStore::hasQueuedChange(QString accountId, QString remoteId)
{
    failIfAsked("hasQueuedChange");
    co_return co_await queue_->hasQueuedChange(std::move(accountId), std::move(remoteId));
}

QCoro::Task<> FailingOperationQueueStore::removeOperation(QString accountId, QString operationId)
{
    failIfAsked("removeOperation");
    co_await queue_->removeOperation(std::move(accountId), std::move(operationId));
}

// Naming this operation makes the recording itself raise, so what the inner store holds about the
// queued operation stays as it was. Otherwise the optional comes straight from the inner store,
// empty or not.
QCoro::Task<std::optional<PendingOperation>> FailingOperationQueueStore::recordOperationFailure(QString accountId,
                                                                                                QString operationId)
{
    failIfAsked("recordOperationFailure");
    co_return co_await queue_->recordOperationFailure(std::move(accountId), std::move(operationId));
}

QCoro::Task<> FailingOperationQueueStore::retryOperation(QString accountId, QString operationId)
{
    failIfAsked("retryOperation");
    co_await queue_->retryOperation(std::move(accountId), std::move(operationId));
}

}  // namespace fenro::test
