/*
 * Declares wrappers that each stand in for one store role and can be told to fail chosen
 * operations. A wrapper is built around an object of its role, shares ownership of it, and
 * overrides the role's operations with a check against the set in FailureSwitch, followed by the
 * forward. FailureSwitch and the role interfaces are virtual bases, which lets several wrappers be
 * joined in one class, as FailingMessageStore does, with a single set of names.
 */
#pragma once

#include "store/contracts/account_store.h"
#include "store/contracts/ai_result_store.h"
#include "store/contracts/draft_store.h"
#include "store/contracts/mailbox_store.h"
#include "store/contracts/mailing_list_store.h"
#include "store/contracts/operation_queue_store.h"
#include "store/contracts/sender_rule_store.h"
#include "store/contracts/snooze_store.h"
#include "store/contracts/sync_cursor_store.h"

#include <QSet>
#include <QString>

#include <memory>

namespace fenro::test {

// The operations named in `failing` (such as "deleteDraft") raise as a locked
// database would. A store made of several failing roles has one set for all.
class FailureSwitch {
public:
    // Empty at first, so everything is forwarded until a test puts names in. It is public because
    // tests change it directly between calls. It has no lock, so it must not be changed while
    // another thread is calling the store.
    QSet<QString> failing;

protected:
    // Called by the role wrappers with the name of the operation they are about to forward. It is
    // const and leaves the set alone, so a named operation fails on every call until its name is
    // taken out, not just once.
    void failIfAsked(const char* operation) const;
};

// Each of these plays one store role by forwarding to another object that
// plays it, except for the operations named in `failing`. A test gives the
// code it checks only the roles that code uses.

class FailingAccountStore : public virtual AccountStore, public virtual FailureSwitch {
public:
    // Takes the pointer by value, so a shared_ptr to a class with several roles converts on the
    // way in: FailingMessageStore hands the same MessageStore to each wrapper, and all of them
    // then work on one object. The pointer must not be null, as calls are forwarded through it
    // without a check.
    explicit FailingAccountStore(std::shared_ptr<AccountStore> inner) : accounts_(std::move(inner)) {}

    QCoro::Task<> registerAccount(QString accountId, QString providerType) override;
    QCoro::Task<std::vector<QString>> accountIds() override;
    QCoro::Task<std::optional<QString>> providerTypeOf(QString accountId) override;
    QCoro::Task<> markConnected(QString accountId, QDateTime at) override;
    QCoro::Task<std::optional<QDateTime>> connectedAt(QString accountId) override;
    QCoro::Task<> clearAccount(QString accountId) override;
    QCoro::Task<std::optional<QString>> signatureOf(QString accountId) override;
    QCoro::Task<> setSignature(QString accountId, std::optional<QString> html) override;
    QCoro::Task<bool> signInNeeded(QString accountId) override;
    QCoro::Task<> setSignInNeeded(QString accountId, bool needed) override;

private:
    // Keeps the inner store alive as long as the wrapper. A test may hold its own pointer to the
    // same object and look at or change the data there without meeting the failures.
    std::shared_ptr<AccountStore> accounts_;
};

// The virtual base matters when wrappers are joined: FailingMessageStore gets this role through
// MessageStore too, and with one shared MailboxStore part the overrides here answer calls made
// through either path.
class FailingMailboxStore : public virtual MailboxStore, public virtual FailureSwitch {
public:
    explicit FailingMailboxStore(std::shared_ptr<MailboxStore> inner) : mailbox_(std::move(inner)) {}

    QCoro::Task<> upsertMessage(StoredMessage message) override;
    QCoro::Task<> removeMessage(QString accountId, QString remoteId) override;
    QCoro::Task<> storeSyncedMessages(std::vector<SyncedMessage> messages) override;
    QCoro::Task<> applyServerStates(QString accountId, std::vector<ServerStateChange> changes) override;
    QCoro::Task<std::vector<StoredMessage>> messagesFor(QString accountId, int limit) override;
    // Reads fail one by one: naming "inboxPage" leaves messagesFor and messagesIn working, so a
    // test that wants no message list to load must name each one its code calls.
    QCoro::Task<std::vector<StoredMessage>> inboxPage(QString accountId, int offset, int limit) override;
    QCoro::Task<MailboxCounts> countsFor(QString accountId) override;
    QCoro::Task<std::vector<StoredMessage>> messagesIn(QString accountId, QString folder) override;
    QCoro::Task<std::vector<StoredMessage>> starredMessages(QString accountId) override;
    QCoro::Task<std::optional<StoredMessage>> findMessage(QString accountId, QString remoteId) override;
    QCoro::Task<std::vector<FoundMessage>> messagesInThread(QString accountId, QString threadId) override;
    QCoro::Task<std::vector<FoundMessage>> searchMessages(QString accountId, MessageQuery query, int limit) override;
    QCoro::Task<> setMessageFlags(QString accountId, QString remoteId, MessageFlagChanges changes) override;
    QCoro::Task<> setFolder(QString accountId, QString remoteId, QString folder) override;
    QCoro::Task<std::optional<StoredBody>> bodyFor(QString accountId, QString remoteId) override;
    QCoro::Task<> saveBody(QString accountId, QString remoteId, std::optional<QString> plainText,
                           std::optional<QString> html) override;
    QCoro::Task<std::vector<MailAttachment>> attachmentsFor(QString accountId, QString remoteId) override;
    QCoro::Task<> saveAttachments(QString accountId, QString remoteId,
                                  std::vector<MailAttachment> attachments) override;

private:
    std::shared_ptr<MailboxStore> mailbox_;
};

class FailingSyncCursorStore : public virtual SyncCursorStore, public virtual FailureSwitch {
public:
    explicit FailingSyncCursorStore(std::shared_ptr<SyncCursorStore> inner) : cursors_(std::move(inner)) {}

    QCoro::Task<std::optional<SyncCursorData>> cursorFor(QString accountId, QString mailbox) override;
    QCoro::Task<> saveCursor(QString accountId, QString mailbox, SyncCursorData cursor) override;

private:
    std::shared_ptr<SyncCursorStore> cursors_;
};

class FailingSnoozeStore : public virtual SnoozeStore, public virtual FailureSwitch {
public:
    explicit FailingSnoozeStore(std::shared_ptr<SnoozeStore> inner) : snoozes_(std::move(inner)) {}

    QCoro::Task<> setSnooze(QString accountId, QString remoteId, QDateTime until) override;
    QCoro::Task<std::vector<QString>> dueSnoozes(QString accountId, QDateTime now) override;
    QCoro::Task<> clearSnooze(QString accountId, QString remoteId) override;

private:
    std::shared_ptr<SnoozeStore> snoozes_;
};

class FailingMailingListStore : public virtual MailingListStore, public virtual FailureSwitch {
public:
    explicit FailingMailingListStore(std::shared_ptr<MailingListStore> inner) : lists_(std::move(inner)) {}

    QCoro::Task<std::optional<MailingListHeaders>> mailingListOf(QString accountId, QString remoteId) override;
    QCoro::Task<> noteListLeft(QString accountId, QString listKey, QDateTime at) override;
    QCoro::Task<std::optional<QDateTime>> listLeftAt(QString accountId, QString listKey) override;

private:
    std::shared_ptr<MailingListStore> lists_;
};

// A result is saved and found by feature and subject; no operation of this role takes an account
// id.
class FailingAiResultStore : public virtual AiResultStore, public virtual FailureSwitch {
public:
    explicit FailingAiResultStore(std::shared_ptr<AiResultStore> inner) : results_(std::move(inner)) {}

    QCoro::Task<std::optional<QString>> aiResultFor(QString feature, QString subject) override;
    QCoro::Task<> saveAiResult(QString feature, QString subject, QString text, QString billingSource) override;

private:
    std::shared_ptr<AiResultStore> results_;
};

class FailingDraftStore : public virtual DraftStore, public virtual FailureSwitch {
public:
    explicit FailingDraftStore(std::shared_ptr<DraftStore> inner) : drafts_(std::move(inner)) {}

    QCoro::Task<std::vector<LocalDraft>> draftsFor(QString accountId, std::optional<QString> status) override;
    QCoro::Task<> saveDraft(LocalDraft draft) override;
    QCoro::Task<> deleteDraft(QString accountId, QString draftId) override;

private:
    std::shared_ptr<DraftStore> drafts_;
};

// The correspondent lookups belong to this role as well, so code that only looks up correspondents
// is given this wrapper too. correspondentsMatching is the one operation here without an account
// id.
class FailingSenderRuleStore : public virtual SenderRuleStore, public virtual FailureSwitch {
public:
    explicit FailingSenderRuleStore(std::shared_ptr<SenderRuleStore> inner) : senderRules_(std::move(inner)) {}

    QCoro::Task<std::vector<SenderRule>> senderRules(QString accountId) override;
    QCoro::Task<> saveSenderRule(QString accountId, SenderRule rule) override;
    QCoro::Task<> deleteSenderRule(QString accountId, SenderRule rule) override;
    QCoro::Task<QSet<QString>> knownCorrespondents(QString accountId) override;
    QCoro::Task<std::vector<Correspondent>> correspondentsMatching(QString text, int limit) override;

private:
    std::shared_ptr<SenderRuleStore> senderRules_;
};

// Reading the queue and updating it have separate names, so a test can let pendingOperations work
// and break the removeOperation or recordOperationFailure that comes after an attempt.
class FailingOperationQueueStore : public virtual OperationQueueStore, public virtual FailureSwitch {
public:
    explicit FailingOperationQueueStore(std::shared_ptr<OperationQueueStore> inner) : queue_(std::move(inner)) {}

    QCoro::Task<> applyAndQueue(LocalChange change, PendingOperation operation) override;
    QCoro::Task<std::vector<PendingOperation>> pendingOperations(QString accountId) override;
    QCoro::Task<std::vector<PendingOperation>> abandonedOperations(QString accountId) override;
    QCoro::Task<bool> hasQueuedChange(QString accountId, QString remoteId) override;
    QCoro::Task<> removeOperation(QString accountId, QString operationId) override;
    QCoro::Task<std::optional<PendingOperation>> recordOperationFailure(QString accountId,
                                                                        QString operationId) override;
    QCoro::Task<> retryOperation(QString accountId, QString operationId) override;

private:
    std::shared_ptr<OperationQueueStore> queue_;
};

}  // namespace fenro::test
