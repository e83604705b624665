/*
 * Stands in front of another message store and makes chosen operations fail as a locked database
 * would. Every operation first asks failIfAsked() with its own name, then hands its arguments to
 * `inner_` and passes the result back. Because the check comes first, a failing call leaves the
 * inner store untouched. The check is part of the coroutine, so the exception travels in the
 * returned task and reaches the caller at its co_await.
 */
#include "fakes/failing_message_store.h"

#include <stdexcept>

namespace fenro::test {

// With "saveBody" in `failing`, saveBody() throws "saveBody: database is locked" while bodyFor()
// still works. The set is consulted on every call, so a test can turn a failure on or off between
// two calls. The names passed in are the method names spelled as text, so renaming a method means
// changing its literal and the tests that use it.
void FailingMessageStore::failIfAsked(const char* operation) const
{
    if (failing.contains(QString::fromLatin1(operation)))
        throw std::runtime_error(std::string(operation) + ": database is locked");
}

// Parameters are taken by value here and below: they live in the coroutine's frame, so they
// outlast the caller's own variables if the inner store suspends, and can be moved on.
QCoro::Task<> FailingMessageStore::registerAccount(QString accountId, QString providerType)
{
    failIfAsked("registerAccount");
    co_await inner_->registerAccount(std::move(accountId), std::move(providerType));
}

QCoro::Task<std::vector<QString>> FailingMessageStore::accountIds()
{
    failIfAsked("accountIds");
    co_return co_await inner_->accountIds();
}

// An empty optional is the inner store's answer and passes through unchanged. A failure throws, so
// the caller can tell the two apart.
QCoro::Task<std::optional<QString>> FailingMessageStore::providerTypeOf(QString accountId)
{
    failIfAsked("providerTypeOf");
    co_return co_await inner_->providerTypeOf(std::move(accountId));
}

// Fails before anything is cleared, so the account's data is still whole afterwards.
QCoro::Task<> FailingMessageStore::clearAccount(QString accountId)
{
    failIfAsked("clearAccount");
    co_await inner_->clearAccount(std::move(accountId));
}

QCoro::Task<> FailingMessageStore::upsertMessage(StoredMessage message)
{
    failIfAsked("upsertMessage");
    co_await inner_->upsertMessage(std::move(message));
}

QCoro::Task<> FailingMessageStore::removeMessage(QString accountId, QString remoteId)
{
    failIfAsked("removeMessage");
    co_await inner_->removeMessage(std::move(accountId), std::move(remoteId));
}

// The list fails as a whole, before its first message is handed on. It answers to its own name,
// not to that of upsertMessage(), so a test that wants both ways of storing to fail has to name
// both.
QCoro::Task<> FailingMessageStore::storeSyncedMessages(std::vector<SyncedMessage> messages)
{
    failIfAsked("storeSyncedMessages");
    co_await inner_->storeSyncedMessages(std::move(messages));
}

QCoro::Task<std::vector<StoredMessage>> FailingMessageStore::messagesFor(QString accountId, int limit)
{
    failIfAsked("messagesFor");
    co_return co_await inner_->messagesFor(std::move(accountId), std::move(limit));
}

QCoro::Task<std::vector<StoredMessage>> FailingMessageStore::messagesIn(QString accountId, QString folder)
{
    failIfAsked("messagesIn");
    co_return co_await inner_->messagesIn(std::move(accountId), std::move(folder));
}

QCoro::Task<std::vector<StoredMessage>> FailingMessageStore::starredMessages(QString accountId)
{
    failIfAsked("starredMessages");
    co_return co_await inner_->starredMessages(std::move(accountId));
}

// Reading a thread, a folder or the starred messages are separate operations to `failing`, so one
// view can fail while the others load.
QCoro::Task<std::vector<StoredMessage>> FailingMessageStore::messagesInThread(QString accountId, QString threadId)
{
    failIfAsked("messagesInThread");
    co_return co_await inner_->messagesInThread(std::move(accountId), std::move(threadId));
}

QCoro::Task<std::vector<StoredMessage>> FailingMessageStore::searchMessages(QString accountId, QString query)
{
    failIfAsked("searchMessages");
    co_return co_await inner_->searchMessages(std::move(accountId), std::move(query));
}

QCoro::Task<> FailingMessageStore::setMessageFlags(QString accountId, QString remoteId, MessageFlagChanges changes)
{
    failIfAsked("setMessageFlags");
    co_await inner_->setMessageFlags(std::move(accountId), std::move(remoteId), std::move(changes));
}

// Named apart from setMessageFlags(), so a move can fail after a flag change has gone through.
QCoro::Task<> FailingMessageStore::setFolder(QString accountId, QString remoteId, QString folder)
{
    failIfAsked("setFolder");
    co_await inner_->setFolder(std::move(accountId), std::move(remoteId), std::move(folder));
}

QCoro::Task<std::optional<StoredBody>> FailingMessageStore::bodyFor(QString accountId, QString remoteId)
{
    failIfAsked("bodyFor");
    co_return co_await inner_->bodyFor(std::move(accountId), std::move(remoteId));
}

QCoro::Task<> FailingMessageStore::saveBody(QString accountId, QString remoteId, std::optional<QString> plainText, std::optional<QString> html)
{
    failIfAsked("saveBody");
    co_await inner_->saveBody(std::move(accountId), std::move(remoteId), std::move(plainText), std::move(html));
}

QCoro::Task<std::vector<MailAttachment>> FailingMessageStore::attachmentsFor(QString accountId, QString remoteId)
{
    failIfAsked("attachmentsFor");
    co_return co_await inner_->attachmentsFor(std::move(accountId), std::move(remoteId));
}

// Separate from saveBody(), which lets a test have a body stored and its attachments refused.
QCoro::Task<> FailingMessageStore::saveAttachments(QString accountId, QString remoteId, std::vector<MailAttachment> attachments)
{
    failIfAsked("saveAttachments");
    co_await inner_->saveAttachments(std::move(accountId), std::move(remoteId), std::move(attachments));
}

QCoro::Task<std::optional<SyncCursorData>> FailingMessageStore::cursorFor(QString accountId, QString mailbox)
{
    failIfAsked("cursorFor");
    co_return co_await inner_->cursorFor(std::move(accountId), std::move(mailbox));
}

// Failing this alone, with storeSyncedMessages() working, leaves new messages stored beside the
// old cursor, as when a sync breaks off between the two steps.
QCoro::Task<> FailingMessageStore::saveCursor(QString accountId, QString mailbox, SyncCursorData cursor)
{
    failIfAsked("saveCursor");
    co_await inner_->saveCursor(std::move(accountId), std::move(mailbox), std::move(cursor));
}

QCoro::Task<> FailingMessageStore::setSnooze(QString accountId, QString remoteId, QDateTime until)
{
    failIfAsked("setSnooze");
    co_await inner_->setSnooze(std::move(accountId), std::move(remoteId), std::move(until));
}

// `now` comes from the caller and is passed on as given; no clock is read here.
QCoro::Task<std::vector<QString>> FailingMessageStore::dueSnoozes(QString accountId, QDateTime now)
{
    failIfAsked("dueSnoozes");
    co_return co_await inner_->dueSnoozes(std::move(accountId), std::move(now));
}

QCoro::Task<> FailingMessageStore::clearSnooze(QString accountId, QString remoteId)
{
    failIfAsked("clearSnooze");
    co_await inner_->clearSnooze(std::move(accountId), std::move(remoteId));
}

// The optional status goes to the inner store unread, so what an absent one selects is decided
// there.
QCoro::Task<std::vector<LocalDraft>> FailingMessageStore::draftsFor(QString accountId, std::optional<QString> status)
{
    failIfAsked("draftsFor");
    co_return co_await inner_->draftsFor(std::move(accountId), std::move(status));
}

QCoro::Task<> FailingMessageStore::saveDraft(LocalDraft draft)
{
    failIfAsked("saveDraft");
    co_await inner_->saveDraft(std::move(draft));
}

// A refused delete leaves the draft in the inner store, where draftsFor() can still find it.
QCoro::Task<> FailingMessageStore::deleteDraft(QString accountId, QString draftId)
{
    failIfAsked("deleteDraft");
    co_await inner_->deleteDraft(std::move(accountId), std::move(draftId));
}

QCoro::Task<std::vector<SenderRule>> FailingMessageStore::senderRules(QString accountId)
{
    failIfAsked("senderRules");
    co_return co_await inner_->senderRules(std::move(accountId));
}

QCoro::Task<> FailingMessageStore::saveSenderRule(QString accountId, SenderRule rule)
{
    failIfAsked("saveSenderRule");
    co_await inner_->saveSenderRule(std::move(accountId), std::move(rule));
}

// Takes the whole rule, not an id, and leaves matching it to the inner store.
QCoro::Task<> FailingMessageStore::deleteSenderRule(QString accountId, SenderRule rule)
{
    failIfAsked("deleteSenderRule");
    co_await inner_->deleteSenderRule(std::move(accountId), std::move(rule));
}

QCoro::Task<QSet<QString>> FailingMessageStore::knownCorrespondents(QString accountId)
{
    failIfAsked("knownCorrespondents");
    co_return co_await inner_->knownCorrespondents(std::move(accountId));
}

QCoro::Task<std::optional<QString>> FailingMessageStore::signatureOf(QString accountId)
{
    failIfAsked("signatureOf");
    co_return co_await inner_->signatureOf(std::move(accountId));
}

// An absent `html` is handed on like any other value. After a failure signatureOf() still gives
// the earlier signature.
QCoro::Task<> FailingMessageStore::setSignature(QString accountId, std::optional<QString> html)
{
    failIfAsked("setSignature");
    co_await inner_->setSignature(std::move(accountId), std::move(html));
}
}  // namespace fenro::test
