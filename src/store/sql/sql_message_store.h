/*
 * Offers stored mail as awaitable calls: accounts, messages, bodies, sync cursors, drafts, sender
 * rules and queued operations, mostly addressed by an account id and a second id. Three methods go
 * beyond the inherited interface: they search by a chosen path, bring the search index up to date
 * and report how far it lags. The idle catch-up depends on an optional timer factory and works on
 * shared state handed to a static coroutine, so it does not need the store object to stay alive.
 */
#pragma once

#include "store/sql/message_search.h"
#include "store/contracts/message_store.h"

#include <memory>

namespace fenro {

// Forward declarations are enough here because the class holds these types only through smart
// pointers.
class AppDatabase;
class Timer;
class TimerFactory;

// The message store on the encrypted SQLite database. Every operation runs on
// the database worker; SQLite's errors reach the caller unchanged.
//
// Search keeps a trigram index that is not written with each message: writes
// only note the message, and once writing has paused for a moment the index
// catches up in small batches, so a synchronisation pass never waits for it.
class SqlMessageStore final : public MessageStore {
public:
    // Without `timers` the index only catches up through catchUpSearchIndex.
    explicit SqlMessageStore(std::shared_ptr<AppDatabase> database, std::shared_ptr<TimerFactory> timers = nullptr);
    // Defined out of line because destroying the unique_ptr to Timer needs the complete type,
    // which this header does not have. Defaulting it here would not compile with only the forward
    // declaration in sight.
    ~SqlMessageStore() override;

    // Parameters are taken by value, here and below: a coroutine may still be suspended when the
    // caller's arguments are gone, and a reference would then dangle.
    QCoro::Task<> registerAccount(QString accountId, QString providerType) override;
    QCoro::Task<std::vector<QString>> accountIds() override;
    QCoro::Task<std::optional<QString>> providerTypeOf(QString accountId) override;
    QCoro::Task<> markConnected(QString accountId, QDateTime at) override;
    QCoro::Task<std::optional<QDateTime>> connectedAt(QString accountId) override;
    QCoro::Task<> clearAccount(QString accountId) override;

    QCoro::Task<> upsertMessage(StoredMessage message) override;
    QCoro::Task<> removeMessage(QString accountId, QString remoteId) override;
    // Takes no separate account id, like upsertMessage and saveDraft: the account can only come
    // from the values passed in.
    QCoro::Task<> storeSyncedMessages(std::vector<SyncedMessage> messages) override;
    QCoro::Task<> applyServerStates(QString accountId, std::vector<ServerStateChange> changes) override;
    QCoro::Task<std::vector<StoredMessage>> messagesFor(QString accountId, int limit) override;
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
    // Default arguments follow the static type of the call, not the override that runs. This
    // default applies to calls through SqlMessageStore, while calls through MessageStore use what
    // the base declares, so the two must be kept equal. The same goes for the status of draftsFor.
    QCoro::Task<> saveBody(QString accountId, QString remoteId, std::optional<QString> plainText,
                           std::optional<QString> html = std::nullopt) override;
    QCoro::Task<std::vector<MailAttachment>> attachmentsFor(QString accountId, QString remoteId) override;
    QCoro::Task<> saveAttachments(QString accountId, QString remoteId,
                                  std::vector<MailAttachment> attachments) override;

    QCoro::Task<std::optional<SyncCursorData>> cursorFor(QString accountId, QString mailbox) override;
    QCoro::Task<> saveCursor(QString accountId, QString mailbox, SyncCursorData cursor) override;

    QCoro::Task<> setSnooze(QString accountId, QString remoteId, QDateTime until) override;
    QCoro::Task<std::vector<QString>> dueSnoozes(QString accountId, QDateTime now) override;
    QCoro::Task<> clearSnooze(QString accountId, QString remoteId) override;

    // Kept in sql_mailing_lists.cpp.
    QCoro::Task<std::optional<MailingListHeaders>> mailingListOf(QString accountId, QString remoteId) override;
    QCoro::Task<> noteListLeft(QString accountId, QString listKey, QDateTime at) override;
    QCoro::Task<std::optional<QDateTime>> listLeftAt(QString accountId, QString listKey) override;

    // Kept in sql_ai_results.cpp.
    QCoro::Task<std::optional<QString>> aiResultFor(QString feature, QString subject) override;
    QCoro::Task<> saveAiResult(QString feature, QString subject, QString text, QString billingSource) override;

    QCoro::Task<std::vector<LocalDraft>> draftsFor(QString accountId,
                                                   std::optional<QString> status = std::nullopt) override;
    QCoro::Task<> saveDraft(LocalDraft draft) override;
    QCoro::Task<> deleteDraft(QString accountId, QString draftId) override;

    QCoro::Task<std::vector<SenderRule>> senderRules(QString accountId) override;
    QCoro::Task<> saveSenderRule(QString accountId, SenderRule rule) override;
    // The whole rule says what to delete; there is no rule id, as there is a draft id for
    // deleteDraft.
    QCoro::Task<> deleteSenderRule(QString accountId, SenderRule rule) override;
    QCoro::Task<QSet<QString>> knownCorrespondents(QString accountId) override;
    // Not limited to one account, unlike knownCorrespondents: the text and the limit are the only
    // inputs.
    QCoro::Task<std::vector<Correspondent>> correspondentsMatching(QString text, int limit) override;

    QCoro::Task<std::optional<QString>> signatureOf(QString accountId) override;
    QCoro::Task<> setSignature(QString accountId, std::optional<QString> html) override;
    QCoro::Task<bool> signInNeeded(QString accountId) override;
    QCoro::Task<> setSignInNeeded(QString accountId, bool needed) override;

    // The change and its operation travel in one call, so a caller cannot hand over one and forget
    // the other.
    QCoro::Task<> applyAndQueue(LocalChange change, PendingOperation operation) override;
    QCoro::Task<std::vector<PendingOperation>> pendingOperations(QString accountId) override;
    QCoro::Task<std::vector<PendingOperation>> abandonedOperations(QString accountId) override;
    QCoro::Task<bool> hasQueuedChange(QString accountId, QString remoteId) override;
    QCoro::Task<> removeOperation(QString accountId, QString operationId) override;
    // The result may be empty, so a caller has to test it before reading the operation.
    QCoro::Task<std::optional<PendingOperation>> recordOperationFailure(QString accountId,
                                                                        QString operationId) override;
    QCoro::Task<> retryOperation(QString accountId, QString operationId) override;

    // Search by one chosen way; searchMessages plans it per query.
    QCoro::Task<std::vector<FoundMessage>> searchMessagesBy(messageSearch::SearchPath path, QString accountId,
                                                            MessageQuery query, int limit = messageSearch::resultLimit);
    // Brings the search index up to date with every stored message.
    QCoro::Task<> catchUpSearchIndex();
    // Messages the search index has not caught up with.
    QCoro::Task<std::int64_t> searchBacklog();

private:
    // Only declared here, which is enough for the shared_ptr below; its layout can change without
    // touching this header.
    struct CatchUpState;

    // Notes a write that the search index must catch up with.
    void noteSearchedWrite();
    // Static on purpose of lifetime: the coroutine has no `this`, and its by-value shared pointers
    // keep the database and the state alive while it is suspended, even if the store is destroyed
    // meanwhile.
    static QCoro::Task<> catchUpWhileIdle(std::shared_ptr<AppDatabase> database, std::shared_ptr<CatchUpState> state);

    std::shared_ptr<AppDatabase> database_;
    // May be null, since the constructor's default is null; test it before making a timer.
    std::shared_ptr<TimerFactory> timers_;
    std::shared_ptr<CatchUpState> catchUp_;
    // Declared last and therefore destroyed first, before the store lets go of the state, the
    // factory and the database. Keep it last when adding fields.
    std::unique_ptr<Timer> catchUpTimer_;
};

}  // namespace fenro
