#pragma once

#include "features/mail/domain/local_draft.h"
#include "features/mail/domain/sender_rule.h"
#include "features/mail/domain/stored_message.h"
#include "features/mail/domain/sync_cursor_data.h"
#include "features/mail/domain/synced_message.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace fenro {

// Flag changes for one message; only the fields that are set are written.
struct MessageFlagChanges {
    std::optional<bool> isRead{};
    std::optional<bool> isStarred{};
    std::optional<QString> screeningState{};
};

// Everything the mail core keeps locally: accounts, message headers, folders,
// flags, bodies, attachment metadata, sync cursors, snoozes, drafts, sender
// rules, known correspondents and signatures. A message is addressed by
// (account id, remote id). Failures are raised to the caller.
class MessageStore {
public:
    virtual ~MessageStore() = default;

    // Accounts
    virtual QCoro::Task<> registerAccount(QString accountId, QString providerType) = 0;
    // Registered accounts, in registration order.
    virtual QCoro::Task<std::vector<QString>> accountIds() = 0;
    virtual QCoro::Task<std::optional<QString>> providerTypeOf(QString accountId) = 0;
    // Drops every message of the account.
    virtual QCoro::Task<> clearAccount(QString accountId) = 0;

    // Messages
    // Stores the header; an existing message goes back to "INBOX" in the
    // database store, keeping its star.
    virtual QCoro::Task<> upsertMessage(StoredMessage message) = 0;
    virtual QCoro::Task<> removeMessage(QString accountId, QString remoteId) = 0;
    // Stores a chunk of synchronised messages as one write: each header as
    // upsertMessage stores it, with its body and attachment list replaced.
    // Readers see the whole chunk or none of it; a failure stores nothing.
    virtual QCoro::Task<> storeSyncedMessages(std::vector<SyncedMessage> messages) = 0;
    // "INBOX" messages of every screening state, newest first (undated last),
    // at most `limit`.
    virtual QCoro::Task<std::vector<StoredMessage>> messagesFor(QString accountId, int limit) = 0;
    // Messages in `folder`, newest first, no limit.
    virtual QCoro::Task<std::vector<StoredMessage>> messagesIn(QString accountId, QString folder) = 0;
    // Starred messages in any folder, newest first.
    virtual QCoro::Task<std::vector<StoredMessage>> starredMessages(QString accountId) = 0;
    // Messages of one thread, oldest first.
    virtual QCoro::Task<std::vector<StoredMessage>> messagesInThread(QString accountId, QString threadId) = 0;
    // Accepted messages whose sender, subject, preview or body text contain
    // `query` (letter case ignored), newest first, at most 50.
    virtual QCoro::Task<std::vector<StoredMessage>> searchMessages(QString accountId, QString query) = 0;
    virtual QCoro::Task<> setMessageFlags(QString accountId, QString remoteId, MessageFlagChanges changes) = 0;
    virtual QCoro::Task<> setFolder(QString accountId, QString remoteId, QString folder) = 0;

    // Bodies and attachments
    virtual QCoro::Task<std::optional<StoredBody>> bodyFor(QString accountId, QString remoteId) = 0;
    virtual QCoro::Task<> saveBody(QString accountId, QString remoteId, std::optional<QString> plainText,
                                   std::optional<QString> html = std::nullopt) = 0;
    virtual QCoro::Task<std::vector<MailAttachment>> attachmentsFor(QString accountId, QString remoteId) = 0;
    // Replaces the message's attachment list.
    virtual QCoro::Task<> saveAttachments(QString accountId, QString remoteId,
                                          std::vector<MailAttachment> attachments) = 0;

    // Sync cursors; the mail core always passes "INBOX" as the mailbox.
    virtual QCoro::Task<std::optional<SyncCursorData>> cursorFor(QString accountId, QString mailbox) = 0;
    virtual QCoro::Task<> saveCursor(QString accountId, QString mailbox, SyncCursorData cursor) = 0;

    // Snoozes
    virtual QCoro::Task<> setSnooze(QString accountId, QString remoteId, QDateTime until) = 0;
    // Remote ids whose wake time is at or before `now`.
    virtual QCoro::Task<std::vector<QString>> dueSnoozes(QString accountId, QDateTime now) = 0;
    virtual QCoro::Task<> clearSnooze(QString accountId, QString remoteId) = 0;

    // Drafts
    // Drafts of the account, newest change first; only `status` when given.
    virtual QCoro::Task<std::vector<LocalDraft>> draftsFor(QString accountId,
                                                           std::optional<QString> status = std::nullopt) = 0;
    virtual QCoro::Task<> saveDraft(LocalDraft draft) = 0;
    virtual QCoro::Task<> deleteDraft(QString accountId, QString draftId) = 0;

    // Screening
    virtual QCoro::Task<std::vector<SenderRule>> senderRules(QString accountId) = 0;
    virtual QCoro::Task<> saveSenderRule(QString accountId, SenderRule rule) = 0;
    virtual QCoro::Task<> deleteSenderRule(QString accountId, SenderRule rule) = 0;
    virtual QCoro::Task<QSet<QString>> knownCorrespondents(QString accountId) = 0;

    // Signatures; a missing or blank signature removes the stored one.
    virtual QCoro::Task<std::optional<QString>> signatureOf(QString accountId) = 0;
    virtual QCoro::Task<> setSignature(QString accountId, std::optional<QString> html) = 0;
};

}  // namespace fenro
