/*
 * Declares a message store that keeps its data in hashes, insertion-ordered maps, a set and one
 * vector, behind an interface made of QCoro coroutines. A message's state is spread over several
 * members: its row, folder, body, attachments, list headers and snooze live in separate containers
 * that have to stay in step. Sync writes through the batch calls storeSyncedMessages and
 * applyServerStates, while a local edit enters through applyAndQueue together with the operation
 * that will repeat it on the server. Queued operations of different accounts share one vector, so
 * the queue helpers take an account id to pick out their own.
 */
#pragma once

#include "core/insertion_ordered_map.h"
#include "store/contracts/message_store.h"

#include <QHash>

namespace fenro {

// The complete message store on plain maps in memory. The application falls
// back to it when the database cannot be prepared; nothing survives the process.
class InMemoryMessageStore final : public MessageStore {
public:
    // Arguments are taken by value throughout this interface because a coroutine copies its
    // parameters into its frame. A reference parameter could dangle once the coroutine suspends
    // and the caller's temporary is gone.
    QCoro::Task<> registerAccount(QString accountId, QString providerType) override;
    QCoro::Task<std::vector<QString>> accountIds() override;
    QCoro::Task<std::optional<QString>> providerTypeOf(QString accountId) override;
    QCoro::Task<> markConnected(QString accountId, QDateTime at) override;
    QCoro::Task<std::optional<QDateTime>> connectedAt(QString accountId) override;
    // Account data sits partly in containers split by account id and partly in flat ones such as
    // operations_, so one removal by account id cannot reach all of it. Whoever adds a container
    // with per-account data has to consider it here too.
    QCoro::Task<> clearAccount(QString accountId) override;

    QCoro::Task<> upsertMessage(StoredMessage message) override;
    QCoro::Task<> removeMessage(QString accountId, QString remoteId) override;
    QCoro::Task<> storeSyncedMessages(std::vector<SyncedMessage> messages) override;
    QCoro::Task<> applyServerStates(QString accountId, std::vector<ServerStateChange> changes) override;
    QCoro::Task<std::vector<StoredMessage>> messagesFor(QString accountId, int limit) override;
    // The offset counts rows, so a change to the inbox between two calls shifts the pages. With a
    // limit of 50, removing a row of the first page moves the row at index 50 to index 49, and a
    // second call at offset 50 passes over it.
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
    // Default arguments of virtual functions are picked by the static type of the caller's pointer
    // or reference. The default here has to agree with the one in MessageStore, or the same call
    // would mean different things through the two types.
    QCoro::Task<> saveBody(QString accountId, QString remoteId, std::optional<QString> plainText,
                           std::optional<QString> html = std::nullopt) override;
    QCoro::Task<std::vector<MailAttachment>> attachmentsFor(QString accountId, QString remoteId) override;
    QCoro::Task<> saveAttachments(QString accountId, QString remoteId,
                                  std::vector<MailAttachment> attachments) override;

    QCoro::Task<std::optional<SyncCursorData>> cursorFor(QString accountId, QString mailbox) override;
    QCoro::Task<> saveCursor(QString accountId, QString mailbox, SyncCursorData cursor) override;

    QCoro::Task<> setSnooze(QString accountId, QString remoteId, QDateTime until) override;
    // The caller supplies the current time, so the result depends on the argument and the stored
    // snoozes.
    QCoro::Task<std::vector<QString>> dueSnoozes(QString accountId, QDateTime now) override;
    QCoro::Task<> clearSnooze(QString accountId, QString remoteId) override;

    QCoro::Task<std::optional<MailingListHeaders>> mailingListOf(QString accountId, QString remoteId) override;
    QCoro::Task<> noteListLeft(QString accountId, QString listKey, QDateTime at) override;
    QCoro::Task<std::optional<QDateTime>> listLeftAt(QString accountId, QString listKey) override;

    QCoro::Task<std::optional<QString>> aiResultFor(QString feature, QString subject) override;
    QCoro::Task<> saveAiResult(QString feature, QString subject, QString text, QString billingSource) override;

    QCoro::Task<std::vector<LocalDraft>> draftsFor(QString accountId,
                                                   std::optional<QString> status = std::nullopt) override;
    QCoro::Task<> saveDraft(LocalDraft draft) override;
    QCoro::Task<> deleteDraft(QString accountId, QString draftId) override;

    QCoro::Task<std::vector<SenderRule>> senderRules(QString accountId) override;
    QCoro::Task<> saveSenderRule(QString accountId, SenderRule rule) override;
    QCoro::Task<> deleteSenderRule(QString accountId, SenderRule rule) override;
    QCoro::Task<QSet<QString>> knownCorrespondents(QString accountId) override;
    QCoro::Task<std::vector<Correspondent>> correspondentsMatching(QString text, int limit) override;

    QCoro::Task<std::optional<QString>> signatureOf(QString accountId) override;
    QCoro::Task<> setSignature(QString accountId, std::optional<QString> html) override;
    QCoro::Task<bool> signInNeeded(QString accountId) override;
    QCoro::Task<> setSignInNeeded(QString accountId, bool needed) override;

    // Takes the local change and its server operation in one call, so a caller cannot record one
    // and forget the other.
    QCoro::Task<> applyAndQueue(LocalChange change, PendingOperation operation) override;
    QCoro::Task<std::vector<PendingOperation>> pendingOperations(QString accountId) override;
    QCoro::Task<std::vector<PendingOperation>> abandonedOperations(QString accountId) override;
    QCoro::Task<bool> hasQueuedChange(QString accountId, QString remoteId) override;
    QCoro::Task<> removeOperation(QString accountId, QString operationId) override;
    // The returned operation carries the attempt count that OpExecutor::recordFailure compares
    // with maxAttempts. An empty result makes it stop without telling its listener.
    QCoro::Task<std::optional<PendingOperation>> recordOperationFailure(QString accountId,
                                                                        QString operationId) override;
    QCoro::Task<> retryOperation(QString accountId, QString operationId) override;

private:
    using MessagesById = InsertionOrderedMap<QString, StoredMessage>;
    // The flag sits beside the operation because PendingOperation is what callers receive. Pending
    // and abandoned entries can thus share one vector, and operationsOf takes the wanted flag
    // value as an argument.
    struct QueuedOperation {
        PendingOperation operation;
        bool abandoned = false;
    };

    // Being const, this lookup cannot add an entry to folders_ for a message it does not know.
    QString folderOf(const QString& accountId, const QString& remoteId) const;
    void applyServerState(const QString& accountId, const QString& remoteId, const ServerMessageState& state);
    // Receives the account's own map by non-const reference, so it edits the stored entries
    // directly. The message is named by its rfcMessageId, not by the remote id used in most other
    // calls.
    void dropLocalCopyOf(MessagesById& accountMessages, const QString& rfcMessageId);
    // Only declared here, so it can be instantiated only in a source file that also sees its
    // definition.
    template <typename Predicate>
    std::vector<StoredMessage> messagesWhere(const QString& accountId, Predicate predicate) const;
    bool matches(const MessageQuery& query, const StoredMessage& message) const;
    std::vector<PendingOperation> operationsOf(const QString& accountId, bool abandoned) const;
    bool isQueued(const QString& accountId, const QString& remoteId) const;
    // Points into operations_, so the result is good only until the vector grows or loses an
    // element. Use it at once and do not keep it across a co_await.
    QueuedOperation* findOperation(const QString& accountId, const QString& operationId);


    // Iterating a QHash gives no dependable order. The insertion-ordered map lets accounts be
    // listed in the order they were added.
    InsertionOrderedMap<QString, QString> providerTypes_;
    QHash<QString, InsertionOrderedMap<QString, QDateTime>> snoozes_;
    // By message key, and by account id then list key.
    QHash<QString, MailingListHeaders> mailingLists_;
    QHash<QString, QHash<QString, QDateTime>> leftLists_;
    // By feature and subject.
    QHash<QString, QString> aiResults_;
    QHash<QString, MessagesById> messages_;
    QHash<QString, QHash<QString, QString>> folders_;
    // One string has to stand for both the account id and the mailbox that cursorFor receives, so
    // two different pairs must never produce the same key.
    QHash<QString, SyncCursorData> cursors_;
    QHash<QString, std::vector<SenderRule>> senderRules_;
    QHash<QString, QString> signatures_;
    // Membership is the flag itself: an account that is absent needs no sign-in.
    QSet<QString> signInNeeded_;
    QHash<QString, QDateTime> connectedAt_;
    QHash<QString, std::vector<MailAttachment>> attachments_;
    InsertionOrderedMap<QString, LocalDraft> drafts_;
    QHash<QString, StoredBody> bodies_;
    // Every account's operations, in the order they were queued.
    std::vector<QueuedOperation> operations_;
};

}  // namespace fenro
