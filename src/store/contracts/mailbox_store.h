#pragma once

#include "store/records/mailbox_counts.h"
#include "store/search/search_query.h"
#include "store/records/stored_message.h"
#include "store/records/sync_result.h"
#include "store/records/synced_message.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace fenro {

// A message a search found, with the folder it lies in.
struct FoundMessage {
    StoredMessage message{};
    QString folder{};

    bool operator==(const FoundMessage&) const = default;
};

// Flag changes for one message; only the fields that are set are written.
struct MessageFlagChanges {
    std::optional<bool> isRead{};
    std::optional<bool> isStarred{};
    std::optional<QString> screeningState{};
};

// The messages kept locally: headers, folders, flags, threads, search, bodies
// and attachment metadata. A message is addressed by (account id, remote id).
// Failures are raised to the caller.
class MailboxStore {
public:
    virtual ~MailboxStore() = default;

    // Messages
    // Stores the header; an existing message goes back to "INBOX" in the
    // database store, keeping its star.
    virtual QCoro::Task<> upsertMessage(StoredMessage message) = 0;
    virtual QCoro::Task<> removeMessage(QString accountId, QString remoteId) = 0;
    // Stores a chunk of synchronised messages as one write, with each body and
    // attachment list replaced. A new message is filed in the folder the
    // server reports ("INBOX" when it reports none), read and starred as the
    // header says. A message already stored gets the new header content and
    // thread but keeps its folder, read, star and screening state, except
    // where the server state reports a field (see applyServerStates).
    // Readers see the whole chunk or none of it; a failure stores nothing.
    virtual QCoro::Task<> storeSyncedMessages(std::vector<SyncedMessage> messages) = 0;
    // Applies what the server reports about stored messages, as one write.
    // Skipped for a message with a change of its own still queued for the
    // server (the server has not seen it yet), and a snoozed message stays
    // snoozed while the server files it in "INBOX". Unknown ids are ignored.
    virtual QCoro::Task<> applyServerStates(QString accountId, std::vector<ServerStateChange> changes) = 0;
    // "INBOX" messages of every screening state, newest first (undated last),
    // at most `limit`.
    virtual QCoro::Task<std::vector<StoredMessage>> messagesFor(QString accountId, int limit) = 0;
    // The same list from its `offset`-th message on, at most `limit`: the
    // next page of a list whose first `offset` messages are shown.
    virtual QCoro::Task<std::vector<StoredMessage>> inboxPage(QString accountId, int offset, int limit) = 0;
    // The account's counts of every folder, read from what is stored, not
    // from any page a screen has loaded.
    virtual QCoro::Task<MailboxCounts> countsFor(QString accountId) = 0;
    // Messages in `folder`, newest first, no limit.
    virtual QCoro::Task<std::vector<StoredMessage>> messagesIn(QString accountId, QString folder) = 0;
    // Starred messages in any folder, newest first.
    virtual QCoro::Task<std::vector<StoredMessage>> starredMessages(QString accountId) = 0;
    // The message with this key in any folder; none when the store has no such message.
    virtual QCoro::Task<std::optional<StoredMessage>> findMessage(QString accountId, QString remoteId) = 0;
    // Messages of one thread in every folder, each with its folder, oldest first.
    virtual QCoro::Task<std::vector<FoundMessage>> messagesInThread(QString accountId, QString threadId) = 0;
    // Messages of the account matching `query` (see search_match.h), newest
    // first (undated last), at most `limit`.
    virtual QCoro::Task<std::vector<FoundMessage>> searchMessages(QString accountId, MessageQuery query,
                                                                  int limit) = 0;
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
};

}  // namespace fenro
