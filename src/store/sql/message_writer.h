#pragma once

#include "core/db/sqlite_connection.h"
#include "store/records/stored_message.h"

#include <QHash>

#include <optional>
#include <vector>

namespace fenro {

// Writes message headers, bodies and attachment lists with their parent rows.
// Each statement is prepared on first use and then reused, so writing many
// messages in one transaction parses each statement only once, and each
// parent row is written once. Lives on the database worker for the duration
// of one call.
class MessageWriter {
public:
    explicit MessageWriter(SqliteConnection& connection) : connection_(connection) {}

    // The folder's mailbox row, recording the account that last used it.
    void ensureMailbox(const QString& folder, const QString& accountId);
    // The header in "INBOX" with its mailbox and thread rows; an existing
    // message keeps its star.
    void writeHeader(const StoredMessage& message);
    // A synchronised header: a new message goes into `folder` with its read
    // and star state; a stored one gets the new content and thread only.
    void writeSyncedHeader(const StoredMessage& message, const QString& folder);
    // Drops this device's own record of a sent message once the server's copy
    // (same account, same Message-ID) arrives, so Sent shows it once.
    void dropLocalCopyOf(const QString& accountId, const QString& rfcMessageId);
    // The reported fields, unless a change of the message is still queued
    // for the server or the server files a snoozed message in "INBOX".
    void applyServerState(const QString& accountId, const QString& remoteId, const ServerMessageState& state);
    void writeBody(const QString& messageKey, const std::optional<QString>& plainText,
                   const std::optional<QString>& html);
    void replaceAttachments(const QString& messageKey, const std::vector<MailAttachment>& attachments);
    // Notes the list the message came through, or that it came through none.
    void writeMailingList(const QString& messageKey, const std::optional<MailingListHeaders>& list);

private:
    SqliteStatement& statement(std::optional<SqliteStatement>& slot, const char* sql);
    void runHeader(SqliteStatement& statement, const StoredMessage& message, const QString& folder);
    void ensureThread(const QString& threadId, const QString& accountId);
    // Whether writing the row with this account may change it; if so, notes
    // that it is about to be written.
    static bool changesRow(QHash<QString, QString>& written, const QString& id, const QString& accountId);

    SqliteConnection& connection_;
    std::optional<SqliteStatement> mailbox_;
    std::optional<SqliteStatement> thread_;
    std::optional<SqliteStatement> header_;
    std::optional<SqliteStatement> syncedHeader_;
    std::optional<SqliteStatement> serverState_;
    std::optional<SqliteStatement> localCopyExists_;
    std::optional<SqliteStatement> body_;
    std::optional<SqliteStatement> clearAttachments_;
    std::optional<SqliteStatement> mailingList_;
    std::optional<SqliteStatement> clearMailingList_;
    std::optional<SqliteStatement> attachment_;
    // The account each parent row was last written with, by row id: writing
    // the same again would change nothing.
    QHash<QString, QString> mailboxAccounts_;
    QHash<QString, QString> threadAccounts_;
};

}  // namespace fenro
