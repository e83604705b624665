/*
 * Turns message records into upserts and deletes on the message tables, with parent mailbox and
 * thread rows written ahead of the header that names them. Statements used message after message
 * go through a slot that statement() prepares once and resets later, while two small maps let
 * repeated parent writes be skipped. Nothing here opens a transaction, so steps that belong
 * together, such as clearing and refilling attachments, rely on one held by the caller. A sync
 * pass can store content through writeSyncedHeader and hand folder, read and star changes to
 * applyServerState, which leaves alone what the user has changed locally.
 */
#include "store/sql/message_writer.h"

#include "store/sql/message_row.h"

namespace fenro {

// The SQL text counts only on the first call for a slot; later calls reset the kept statement and
// ignore it. A slot must therefore always be paired with the same text, and a second call for the
// same slot resets the statement an earlier reference still points to.
SqliteStatement& MessageWriter::statement(std::optional<SqliteStatement>& slot, const char* sql)
{
    if (slot)
        slot->reset();
    else
        slot.emplace(connection_.prepare(sql));
    return *slot;
}

// Only the last account per id is remembered. For one folder, accounts A, A, B, A give true,
// false, true, true, since B's write has replaced A's in the row. The note is made before the
// write runs, so it matches the table only while the transaction it belongs to stands.
bool MessageWriter::changesRow(QHash<QString, QString>& written, const QString& id, const QString& accountId)
{
    auto last = written.find(id);
    if (last != written.end() && *last == accountId)
        return false;
    written.insert(id, accountId);
    return true;
}

// A row that already holds these values is not rewritten, so a
// synchronisation pass does not dirty its page for every message.
void MessageWriter::ensureMailbox(const QString& folder, const QString& accountId)
{
    if (!changesRow(mailboxAccounts_, folder, accountId))
        return;
    // ?1 serves as id, remote id and name, and the role is the folder in lower case, so "INBOX"
    // gets the role "inbox". IS NOT compares NULL like a value; with <> a NULL column would make
    // the test NULL and the row would never be updated.
    statement(mailbox_,
              "INSERT INTO mailboxes (id, account_id, remote_id, name, role) VALUES (?1, ?2, ?1, ?1, ?3)"
              " ON CONFLICT (id) DO UPDATE SET account_id = excluded.account_id, remote_id = excluded.remote_id,"
              " name = excluded.name, role = excluded.role"
              " WHERE (account_id, remote_id, name, role) IS NOT"
              " (excluded.account_id, excluded.remote_id, excluded.name, excluded.role)")
        .bind(1, folder)
        .bind(2, accountId)
        .bind(3, folder.toLower())
        .run();
}

void MessageWriter::ensureThread(const QString& threadId, const QString& accountId)
{
    if (!changesRow(threadAccounts_, threadId, accountId))
        return;
    // IS NOT also catches a stored NULL account, which <> would pass over.
    statement(thread_,
              "INSERT INTO threads (id, account_id) VALUES (?1, ?2)"
              " ON CONFLICT (id) DO UPDATE SET account_id = excluded.account_id"
              " WHERE account_id IS NOT excluded.account_id")
        .bind(1, threadId)
        .bind(2, accountId)
        .run();
}

// Every header statement numbers its values alike; one that does not write
// the star leaves ?12 out.
void MessageWriter::runHeader(SqliteStatement& statement, const StoredMessage& message, const QString& folder)
{
    // The header statement passed in is already reset and waiting for its values. Writing the
    // parents now does not disturb it, because they run through slots of their own.
    ensureMailbox(folder, message.accountId);
    if (message.threadId)
        ensureThread(*message.threadId, message.accountId);
    // Binding 12 is accepted even where the SQL has no ?12: SQLite counts parameters up to the
    // highest number used, here 16.
    statement.bind(1, message.key())
        .bind(2, message.accountId)
        .bind(3, folder)
        .bind(4, message.threadId)
        .bind(5, message.remoteId)
        .bind(6, message.fromAddress)
        .bind(7, message.fromDisplay)
        .bind(8, message.subject)
        .bind(9, message.preview)
        .bind(10, messageRow::toSeconds(message.sentAt))
        .bind(11, message.isRead)
        .bind(12, message.isStarred)
        .bind(13, message.rfcMessageId)
        .bind(14, message.screeningState)
        .bind(15, messageRow::addressLines(message.to))
        .bind(16, messageRow::addressLines(message.cc))
        .run();
}

// An existing message is overwritten in everything but its star, including its folder: one filed
// elsewhere moves back to the inbox. The star in `message` is not stored for a new row either,
// which gets the column's default.
void MessageWriter::writeHeader(const StoredMessage& message)
{
    runHeader(statement(header_,
                        "INSERT INTO messages (id, account_id, mailbox_id, thread_id, remote_id, from_address,"
                        " from_display, subject, preview, sent_at, is_read, rfc_message_id, screening_state,"
                        " to_addresses, cc_addresses)"
                        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?13, ?14, ?15, ?16)"
                        " ON CONFLICT (id) DO UPDATE SET account_id = excluded.account_id,"
                        " mailbox_id = excluded.mailbox_id, thread_id = excluded.thread_id,"
                        " remote_id = excluded.remote_id, from_address = excluded.from_address,"
                        " from_display = excluded.from_display, subject = excluded.subject,"
                        " preview = excluded.preview, sent_at = excluded.sent_at, is_read = excluded.is_read,"
                        " rfc_message_id = excluded.rfc_message_id, screening_state = excluded.screening_state,"
                        " to_addresses = excluded.to_addresses, cc_addresses = excluded.cc_addresses"),
              message, vocabulary::folder::inbox);
}

// The conflict part leaves out folder, read state, star and screening state, so a message the user
// has read and archived stays so when a later pass brings it as unread in another folder. The
// mailbox row for `folder` is still made, even if the stored message keeps a different one.
void MessageWriter::writeSyncedHeader(const StoredMessage& message, const QString& folder)
{
    runHeader(statement(syncedHeader_,
                        "INSERT INTO messages (id, account_id, mailbox_id, thread_id, remote_id, from_address,"
                        " from_display, subject, preview, sent_at, is_read, is_flagged, rfc_message_id,"
                        " screening_state, to_addresses, cc_addresses)"
                        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)"
                        " ON CONFLICT (id) DO UPDATE SET thread_id = excluded.thread_id,"
                        " from_address = excluded.from_address, from_display = excluded.from_display,"
                        " subject = excluded.subject, preview = excluded.preview, sent_at = excluded.sent_at,"
                        " rfc_message_id = excluded.rfc_message_id, to_addresses = excluded.to_addresses,"
                        " cc_addresses = excluded.cc_addresses"),
              message, folder);
}

namespace {

// No value becomes NULL, which COALESCE in applyServerState takes as "keep the stored flag"; false
// becomes 0 and does overwrite it.
std::optional<std::int64_t> optionalFlag(std::optional<bool> flag)
{
    if (!flag)
        return std::nullopt;
    return *flag ? 1 : 0;
}

}  // namespace

// A local copy is told by its remote id starting with the local-only prefix, so the server's copy
// with the same Message-ID is not touched. Comparing with substr keeps the match exact, where LIKE
// would ignore ASCII case and treat % and _ as wildcards.
void MessageWriter::dropLocalCopyOf(const QString& accountId, const QString& rfcMessageId)
{
    const std::string localCopies = "(SELECT id FROM messages WHERE account_id = ?1 AND rfc_message_id = ?2"
                                    " AND substr(remote_id, 1, length(?3)) = ?3)";
    // Nearly every synchronised message has no local copy: one prepared
    // lookup answers that before the deletes are prepared.
    SqliteStatement& exists = statement(localCopyExists_, ("SELECT EXISTS " + localCopies).c_str());
    // SELECT EXISTS returns a row in either case, so the value in it gives the answer, not the
    // step.
    exists.bind(1, accountId).bind(2, rfcMessageId).bind(3, vocabulary::localOnlyPrefix);
    if (!exists.step() || exists.integer(0) == 0)
        return;
    // The messages go last: the subquery finds the ids through their rows, and once those are gone
    // the deletes for attachments and bodies would match nothing.
    for (const std::string& sql : {"DELETE FROM attachments WHERE message_id IN " + localCopies,
                                   "DELETE FROM message_bodies WHERE message_id IN " + localCopies,
                                   "DELETE FROM messages WHERE id IN " + localCopies})
        connection_.prepare(sql.c_str()).bind(1, accountId).bind(2, rfcMessageId).bind(3, vocabulary::localOnlyPrefix).run();
}

// Updates a stored message and never inserts one; an unknown key changes no message. A pending
// operation on the message holds back all three fields, not just the one it concerns, so an older
// server state cannot undo a change still on its way.
void MessageWriter::applyServerState(const QString& accountId, const QString& remoteId,
                                     const ServerMessageState& state)
{
    if (state == ServerMessageState{})
        return;
    if (state.folder)
        ensureMailbox(*state.folder, accountId);
    // The CASE keeps the folder when none is reported, or when the inbox is reported for a snoozed
    // message. A snoozed message reported in the archive does move there.
    statement(serverState_,
              "UPDATE messages SET"
              " mailbox_id = CASE WHEN ?3 IS NULL OR (?3 = ?7 AND mailbox_id = ?8) THEN mailbox_id ELSE ?3 END,"
              " is_read = COALESCE(?4, is_read), is_flagged = COALESCE(?5, is_flagged)"
              " WHERE id = ?1 AND NOT EXISTS (SELECT 1 FROM pending_operations"
              " WHERE account_id = ?2 AND target = ?6 AND status = 'pending')")
        .bind(1, vocabulary::messageKey(accountId, remoteId))
        .bind(2, accountId)
        .bind(3, state.folder)
        .bind(4, optionalFlag(state.isRead))
        .bind(5, optionalFlag(state.isStarred))
        .bind(6, remoteId)
        .bind(7, vocabulary::folder::inbox)
        .bind(8, vocabulary::folder::snoozed)
        .run();
}

// Both forms are replaced together: passing no html clears html stored earlier, so a caller has to
// hand over everything it wants kept.
void MessageWriter::writeBody(const QString& messageKey, const std::optional<QString>& plainText,
                              const std::optional<QString>& html)
{
    statement(body_,
              "INSERT INTO message_bodies (message_id, plain_text, html) VALUES (?1, ?2, ?3)"
              " ON CONFLICT (message_id) DO UPDATE SET plain_text = excluded.plain_text, html = excluded.html")
        .bind(1, messageKey)
        .bind(2, plainText)
        .bind(3, html)
        .run();
}

// Two attachments with the same id fail on the primary key; the caller's
// transaction then keeps the previous list.
void MessageWriter::replaceAttachments(const QString& messageKey, const std::vector<MailAttachment>& attachments)
{
    // Clearing first also drops attachments no longer in the list; an empty list just leaves the
    // message with none.
    statement(clearAttachments_, "DELETE FROM attachments WHERE message_id = ?").bind(1, messageKey).run();
    for (const MailAttachment& attachment : attachments) {
        // The message key in front keeps ids apart between messages: attachment "2" of message K
        // is stored as "K/2", so another message can have its own "2".
        statement(attachment_,
                  "INSERT INTO attachments (id, message_id, filename, mime_type, size_bytes) VALUES (?, ?, ?, ?, ?)")
            .bind(1, messageKey + QLatin1Char('/') + attachment.id)
            .bind(2, messageKey)
            .bind(3, attachment.filename)
            .bind(4, attachment.mimeType)
            .bind(5, std::int64_t{attachment.size})
            .run();
    }
}

void MessageWriter::writeMailingList(const QString& messageKey, const std::optional<MailingListHeaders>& list)
{
    // Having no row is how "no list" is stored, so a row from an earlier write must go or
    // mailingListOf would still return it.
    if (!list) {
        statement(clearMailingList_, "DELETE FROM mailing_lists WHERE message_id = ?").bind(1, messageKey).run();
        return;
    }
    statement(mailingList_,
              "INSERT INTO mailing_lists (message_id, list_id, unsubscribe, unsubscribe_post) VALUES (?1, ?2, ?3, ?4)"
              " ON CONFLICT (message_id) DO UPDATE SET list_id = excluded.list_id,"
              " unsubscribe = excluded.unsubscribe, unsubscribe_post = excluded.unsubscribe_post")
        .bind(1, messageKey)
        .bind(2, list->listId)
        .bind(3, list->unsubscribe)
        .bind(4, list->unsubscribePost)
        .run();
}

}  // namespace fenro
