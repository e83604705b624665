/*
 * Keeps accounts, messages, bodies, attachments, drafts, snoozes, sender rules, sync cursors and
 * queued operations in one SQLite database. A public method captures its arguments by value in a
 * lambda and hands that to the shared AppDatabase, which runs it on the database worker and gives
 * the result back as a task. Messages are addressed by a key made from account and remote id, and
 * their rows are written through MessageWriter. Writes that change searched text first call
 * noteSearchedWrite, which counts them and arms a timer; once writing pauses, catchUpWhileIdle
 * indexes the backlog in batches. Changes meant for the server go through applyAndQueue, which
 * stores the change and the operation together.
 */
#include "store/sql/sql_message_store.h"

#include "core/logging/log.h"
#include "core/async/clock.h"
#include "core/db/app_database.h"
#include "store/accounts/account_settings.h"
#include "store/sql/draft_record_codec.h"
#include "store/sql/message_row.h"
#include "store/sql/message_writer.h"
#include "store/queue/operation_queue_table.h"

#include <QStringList>

#include <string>

namespace fenro {

namespace {

// How long writing must pause before the search index catches up, and how
// many messages one catch-up step indexes while holding the connection
// (small while the application may be waiting on it, large when asked to
// catch up at once).
constexpr std::chrono::milliseconds catchUpIdleDelay{500};
constexpr int catchUpBatch = 1000;
constexpr int catchUpNowBatch = 5000;
// How many messages must have been indexed since the last merge before a finished catch-up merges
// the index again.
constexpr std::int64_t compactionThreshold = 10000;

// The table is aliased as m, so the conditions appended to this text name their columns with that
// prefix.
const std::string listing = std::string("SELECT ") + messageRow::columns + " FROM messages m ";

// Removes the messages a condition selects, children first so that no
// foreign key is left dangling. `condition` is fixed SQL over `id` with one
// parameter.
void deleteMessagesWhere(SqliteConnection& connection, const std::string& condition, const QString& argument)
{
    // The three deletes are committed as one, so a message does not end up stored without its body
    // or attachments.
    SqliteTransaction transaction(connection);
    // The subselect is evaluated again by both child deletes, so the message rows must still exist
    // then; deleting them first would leave it selecting nothing. With the condition "id = ?1" the
    // first statement ends in "message_id IN (SELECT id FROM messages WHERE id = ?1)", so the same
    // bind works for all three.
    const std::string selected = "(SELECT id FROM messages WHERE " + condition + ")";
    for (const std::string& sql : {"DELETE FROM attachments WHERE message_id IN " + selected,
                                   "DELETE FROM message_bodies WHERE message_id IN " + selected,
                                   "DELETE FROM messages WHERE " + condition})
        connection.prepare(sql.c_str()).bind(1, argument).run();
    transaction.commit();
}

// Runs the shared listing with fixed parameter places: ?1 is the account, ?2 the optional
// argument, ?3 and ?4 the limit and offset. An optional part must be passed exactly when the SQL
// text uses its places, because SQLite rejects a bind to a parameter the statement does not have.
std::vector<StoredMessage> listMessages(SqliteConnection& connection, const std::string& whereAndOrder,
                                        const QString& accountId, const std::optional<QString>& argument = {},
                                        std::optional<std::pair<std::int64_t, std::int64_t>> limitAndOffset = {})
{
    auto statement = connection.prepare((listing + whereAndOrder).c_str());
    statement.bind(1, accountId);
    if (argument)
        statement.bind(2, *argument);
    if (limitAndOffset) {
        statement.bind(3, limitAndOffset->first);
        statement.bind(4, limitAndOffset->second);
    }
    return messageRow::readAll(statement);
}

// An empty result means that the account has no row; editSettings and the settings getters rely on
// that to tell an unknown account from one with settings.
std::optional<QString> settingsOf(SqliteConnection& connection, const QString& accountId)
{
    auto statement = connection.prepare("SELECT settings_json FROM accounts WHERE id = ?");
    statement.bind(1, accountId);
    return statement.step() ? std::optional<QString>(statement.text(0)) : std::nullopt;
}

// Rewrites the account's settings with `edit`; an account without a row is
// left alone.
template <typename Edit>
void editSettings(SqliteConnection& connection, const QString& accountId, Edit edit)
{
    // The read and the write share one transaction, so `edit` works on the settings that its
    // result replaces and no other change is lost in between.
    SqliteTransaction transaction(connection);
    const auto settings = settingsOf(connection, accountId);
    if (!settings)
        return;
    connection.prepare("UPDATE accounts SET settings_json = ? WHERE id = ?")
        .bind(1, edit(*settings))
        .bind(2, accountId)
        .run();
    transaction.commit();
}

// A wake time as stored: milliseconds since the epoch, or none for a time
// that is not valid, which compares with nothing and so never comes due.
std::optional<std::int64_t> wakeTimeOf(const QDateTime& time)
{
    if (!time.isValid())
        return std::nullopt;
    return time.toMSecsSinceEpoch();
}

QString senderRuleId(const QString& accountId, const SenderRule& rule)
{
    return accountId + QLatin1Char('/') + enumName(ruleTypeNames, rule.type) + QLatin1Char('/') + rule.normalizedValue;
}

// Reads by column position, so the SELECT in draftsFor must keep its order: id, account,
// recipients_json, subject, body, in_reply_to, updated_at. A missing body becomes an empty string,
// while a missing subject or reply reference stays absent.
LocalDraft readDraft(const SqliteStatement& row)
{
    LocalDraft draft{
        .id = row.text(0),
        .accountId = row.text(1),
        .subject = row.optionalText(3),
        .body = row.optionalText(4).value_or(QString()),
        .inReplyTo = row.optionalText(5),
        .updatedAt = messageRow::fromSeconds(row.integer(6)),
    };
    // Column 2 is skipped above because the codec unpacks it into the draft, which has to exist
    // first.
    draftRecordCodec::decodeExtras(row.text(2), draft);
    return draft;
}

// Writes the flags that are set; nothing when none is.
void writeFlags(SqliteConnection& connection, const QString& accountId, const QString& remoteId,
                const MessageFlagChanges& changes)
{
    // The parameter numbers are fixed per flag, so the binds below need not know which assignments
    // were added. With just isStarred set the statement is "UPDATE messages SET is_flagged = ?2
    // WHERE id = ?4" and binds 2 and 4; SQLite accepts the gaps in the numbering.
    QStringList assignments;
    if (changes.isRead)
        assignments << QStringLiteral("is_read = ?1");
    if (changes.isStarred)
        assignments << QStringLiteral("is_flagged = ?2");
    if (changes.screeningState)
        assignments << QStringLiteral("screening_state = ?3");
    // Without this the statement would read "SET WHERE", which is not valid SQL.
    if (assignments.isEmpty())
        return;
    const QString sql = QStringLiteral("UPDATE messages SET ") + assignments.join(QStringLiteral(", "))
        + QStringLiteral(" WHERE id = ?4");
    auto statement = connection.prepare(sql.toUtf8().constData());
    if (changes.isRead)
        statement.bind(1, *changes.isRead);
    if (changes.isStarred)
        statement.bind(2, *changes.isStarred);
    if (changes.screeningState)
        statement.bind(3, *changes.screeningState);
    // A message that is not stored matches no row, so its flags are dropped without an error.
    statement.bind(4, vocabulary::messageKey(accountId, remoteId)).run();
}

// Moves the message; the caller holds a transaction.
void writeFolder(SqliteConnection& connection, const QString& accountId, const QString& remoteId,
                 const QString& folder)
{
    // Comes before the update so that the mailbox is there by the time a message refers to it.
    MessageWriter(connection).ensureMailbox(folder, accountId);
    connection.prepare("UPDATE messages SET mailbox_id = ? WHERE id = ?")
        .bind(1, folder)
        .bind(2, vocabulary::messageKey(accountId, remoteId))
        .run();
}

}  // namespace

// Shared by the store, the timer callback, the catch-up coroutine and its database tasks, each
// holding a shared_ptr, so it stays alive for a catch-up that outlasts the store.
struct SqlMessageStore::CatchUpState {
    // Counts the writes that change searched text. A catch-up round compares it with the value it
    // started from, so just a difference matters, not the size.
    quint64 writes = 0;
    // True while one catch-up coroutine is at work; a second one leaves at once instead of
    // indexing alongside it.
    bool running = false;
    // Set by each request for a catch-up and cleared when a round begins, so a request made during
    // a round leads to another round.
    bool wanted = false;
    // Messages indexed since the index was last compacted; only the database
    // worker touches it.
    std::int64_t indexedSinceCompaction = 0;
};

namespace {

// Indexes up to `limit` messages of the backlog. Once a large catch-up is
// complete, the index's many segments are merged into one, which makes every
// later search read far fewer pages; small catch-ups leave merging to the
// index's own automatic merges.
int catchUpOnWorker(SqliteConnection& connection, int limit, std::int64_t& indexedSinceCompaction)
{
    // A result below `limit` is how the callers learn that the backlog is used up; a full batch
    // means there may be more.
    const int taken = messageSearch::catchUp(connection, limit);
    indexedSinceCompaction += taken;
    // Both conditions matter: merging in mid-backlog would be undone by the batches that follow,
    // and merging after a handful of messages costs more than it saves. Starting from zero, eleven
    // full batches of 1000 and one of 200 merge after the last, at 11200; a lone batch of 200 does
    // not merge.
    if (taken < limit && indexedSinceCompaction >= compactionThreshold) {
        // Reset ahead of the merge, so if that throws, the next try waits for another 10000
        // messages instead of coming with the next short batch.
        indexedSinceCompaction = 0;
        messageSearch::compactIndex(connection);
    }
    return taken;
}

}  // namespace

// Catches the index up in batches, stopping early when writing resumes: the
// write that resumed it arms the next catch-up. Failures wait for that too.
QCoro::Task<> SqlMessageStore::catchUpWhileIdle(std::shared_ptr<AppDatabase> database,
                                                std::shared_ptr<CatchUpState> state)
{
    // Set before looking at `running`, because a caller that finds a catch-up at work leaves just
    // this mark behind for it.
    state->wanted = true;
    if (state->running)
        co_return;
    state->running = true;
    // Reading and clearing the mark in one step, before the work, keeps a request that arrives
    // while a batch is awaited: it sets the mark again and the loop makes another round.
    while (std::exchange(state->wanted, false)) {
        const quint64 writesAtStart = state->writes;
        try {
            // Checked between batches, so a new write waits for at most the batch in progress, up
            // to 1000 messages, before the catch-up lets go of the connection.
            while (state->writes == writesAtStart) {
                // The lambda holds its own reference to the state, since the task may still be
                // queued on the worker when the store is gone.
                auto batch = database->run([state](SqliteConnection& connection) {
                    return catchUpOnWorker(connection, catchUpBatch, state->indexedSinceCompaction);
                });
                const int taken = co_await std::move(batch);
                // A short batch means the backlog is empty, so the round ends without one more
                // trip to the worker.
                if (taken < catchUpBatch)
                    break;
            }
        } catch (...) {
            // The index stays behind; searches scan what it has not caught up with.
            qCWarning(logSearch) << "search index catch-up stopped:" << currentFailureKind();
        }
    }
    // Reached after failures too, because they are caught inside the loop; otherwise one failed
    // batch would block later catch-ups for good. Nothing is awaited between the last look at
    // `wanted` and this line, so a request on the same thread cannot fall between them.
    state->running = false;
}

// `timers` may be null. Then no idle catch-up is scheduled, and the index advances when
// catchUpSearchIndex is called.
SqlMessageStore::SqlMessageStore(std::shared_ptr<AppDatabase> database, std::shared_ptr<TimerFactory> timers)
    : database_(std::move(database)), timers_(std::move(timers)), catchUp_(std::make_shared<CatchUpState>())
{
}

SqlMessageStore::~SqlMessageStore() = default;

// Called on the caller's side before the database work is queued, so a catch-up in progress sees
// the new count and makes way after its current batch. Replacing the timer starts the pause
// afresh: with writes at 0, 200 and 400 ms, the catch-up is due at about 900 ms.
void SqlMessageStore::noteSearchedWrite()
{
    ++catchUp_->writes;
    if (!timers_)
        return;
    // Captures the database and the state rather than `this`, because the catch-up can run on
    // after the store is destroyed. The returned task may be dropped: a QCoro coroutine starts at
    // once and does not need its task object to finish.
    catchUpTimer_ = timers_->singleShot(catchUpIdleDelay, [database = database_, state = catchUp_] {
        catchUpWhileIdle(database, state);
    });
}

// The account id doubles as the email address, hence ?1 twice. Registering again updates the
// existing row instead of replacing it, which keeps its settings, its connection time and its
// rowid, the order accountIds lists by.
QCoro::Task<> SqlMessageStore::registerAccount(QString accountId, QString providerType)
{
    return database_->run([=](SqliteConnection& connection) {
        connection
            .prepare("INSERT INTO accounts (id, email, provider_type) VALUES (?1, ?1, ?2)"
                     " ON CONFLICT (id) DO UPDATE SET email = excluded.email, provider_type = excluded.provider_type")
            .bind(1, accountId)
            .bind(2, providerType)
            .run();
    });
}

QCoro::Task<std::vector<QString>> SqlMessageStore::accountIds()
{
    return database_->run([](SqliteConnection& connection) {
        // Ordering by rowid lists the accounts in the order they were added, unaffected by a later
        // registerAccount for the same id.
        auto statement = connection.prepare("SELECT id FROM accounts ORDER BY rowid");
        std::vector<QString> ids;
        while (statement.step())
            ids.push_back(statement.text(0));
        return ids;
    });
}

QCoro::Task<std::optional<QString>> SqlMessageStore::providerTypeOf(QString accountId)
{
    return database_->run([=](SqliteConnection& connection) {
        auto statement = connection.prepare("SELECT provider_type FROM accounts WHERE id = ?");
        statement.bind(1, accountId);
        return statement.step() ? std::optional<QString>(statement.text(0)) : std::nullopt;
    });
}

QCoro::Task<> SqlMessageStore::markConnected(QString accountId, QDateTime at)
{
    return database_->run([=](SqliteConnection& connection) {
        // The IS NULL condition keeps the first connection time: a later call matches no row and
        // changes nothing, as does a call for an unknown account.
        connection.prepare("UPDATE accounts SET connected_at = ? WHERE id = ? AND connected_at IS NULL")
            .bind(1, messageRow::toSeconds(at))
            .bind(2, accountId)
            .run();
    });
}

QCoro::Task<std::optional<QDateTime>> SqlMessageStore::connectedAt(QString accountId)
{
    return database_->run([=](SqliteConnection& connection) -> std::optional<QDateTime> {
        // An unknown account and one that has not connected yet both give no row, so the caller
        // gets an empty result for either.
        auto statement = connection.prepare("SELECT connected_at FROM accounts WHERE id = ? AND connected_at IS NOT NULL");
        statement.bind(1, accountId);
        if (!statement.step())
            return std::nullopt;
        return messageRow::fromSeconds(statement.integer(0));
    });
}

// Empties the account of mail but does not delete its row, so its settings and registration remain
// and it can be filled again.
QCoro::Task<> SqlMessageStore::clearAccount(QString accountId)
{
    noteSearchedWrite();
    return database_->run(
        [=](SqliteConnection& connection) {
            deleteMessagesWhere(connection, "account_id = ?1", accountId);
            connection.prepare("DELETE FROM left_mailing_lists WHERE account_id = ?").bind(1, accountId).run();
        });
}

QCoro::Task<> SqlMessageStore::upsertMessage(StoredMessage message)
{
    noteSearchedWrite();
    return database_->run([message = std::move(message)](SqliteConnection& connection) {
        // The header write may take several statements, and the transaction makes them one step.
        SqliteTransaction transaction(connection);
        MessageWriter(connection).writeHeader(message);
        transaction.commit();
    });
}

// Stores a whole batch in a single transaction: if one message fails, none of the batch is
// committed, and the caller can send the same batch again. One commit for many messages is also
// far cheaper than one for each.
QCoro::Task<> SqlMessageStore::storeSyncedMessages(std::vector<SyncedMessage> messages)
{
    noteSearchedWrite();
    return database_->run([messages = std::move(messages)](SqliteConnection& connection) {
        SqliteTransaction transaction(connection);
        MessageWriter writer(connection);
        for (const SyncedMessage& synced : messages) {
            const StoredMessage& header = synced.message;
            // A sent message can exist as a local copy before the server's own arrives; the RFC
            // message id ties the two together and the local one gives way. A header that is
            // itself local-only is exempt, or storing it would drop the copy it stands for.
            if (header.rfcMessageId && !vocabulary::isLocalOnly(header.remoteId))
                writer.dropLocalCopyOf(header.accountId, *header.rfcMessageId);
            // The header goes first because the state, body, attachments and mailing list that
            // follow all belong to that message row. If the server named no folder, the message is
            // filed in the inbox.
            writer.writeSyncedHeader(header, synced.serverState.folder.value_or(vocabulary::folder::inbox));
            writer.applyServerState(header.accountId, header.remoteId, synced.serverState);
            writer.writeBody(header.key(), synced.body.plainText, synced.body.html);
            writer.replaceAttachments(header.key(), synced.attachments);
            writer.writeMailingList(header.key(), synced.mailingList);
        }
        transaction.commit();
    });
}

// Does not call noteSearchedWrite, unlike the writes of headers and bodies, so state changes
// neither interrupt nor arm an index catch-up. The changes are committed together.
QCoro::Task<> SqlMessageStore::applyServerStates(QString accountId, std::vector<ServerStateChange> changes)
{
    return database_->run([accountId, changes = std::move(changes)](SqliteConnection& connection) {
        SqliteTransaction transaction(connection);
        MessageWriter writer(connection);
        for (const ServerStateChange& change : changes)
            writer.applyServerState(accountId, change.remoteId, change.state);
        transaction.commit();
    });
}

QCoro::Task<> SqlMessageStore::removeMessage(QString accountId, QString remoteId)
{
    noteSearchedWrite();
    // The message key is the value of messages.id, so the condition selects one message at most
    // and removing an unknown one does nothing.
    return database_->run([key = vocabulary::messageKey(accountId, remoteId)](SqliteConnection& connection) {
        deleteMessagesWhere(connection, "id = ?1", key);
    });
}

QCoro::Task<std::vector<StoredMessage>> SqlMessageStore::messagesFor(QString accountId, int limit)
{
    return inboxPage(std::move(accountId), 0, limit);
}

QCoro::Task<std::vector<StoredMessage>> SqlMessageStore::inboxPage(QString accountId, int offset, int limit)
{
    return database_->run([=](SqliteConnection& connection) {
        // The rowid breaks ties between messages sent in the same second, so that their order
        // holds from page to page and none is shown twice or skipped. Limit and offset are raised
        // to at least 0 because SQLite reads a negative LIMIT as no limit: -1 would otherwise
        // return the whole inbox instead of nothing.
        return listMessages(
            connection,
            "WHERE m.account_id = ?1 AND m.mailbox_id = ?2 ORDER BY m.sent_at DESC, m.rowid LIMIT ?3 OFFSET ?4",
            accountId, vocabulary::folder::inbox,
            std::pair<std::int64_t, std::int64_t>(std::max(limit, 0), std::max(offset, 0)));
    });
}

QCoro::Task<MailboxCounts> SqlMessageStore::countsFor(QString accountId)
{
    return database_->run([=](SqliteConnection& connection) {
        // In SQLite `is_read = 0` is 1 or 0, so its sum is the number of unread messages: for
        // is_read values 0, 1, 0 the row holds COUNT 3 and SUM 2. A missing screening state counts
        // as pending; since NULL forms a group of its own, `add` may be called twice for the same
        // folder and state.
        auto statement = connection.prepare(
            "SELECT mailbox_id, screening_state, COUNT(*), SUM(is_read = 0) FROM messages"
            " WHERE account_id = ? GROUP BY mailbox_id, screening_state");
        statement.bind(1, accountId);
        MailboxCounts counts{.accountId = accountId};
        while (statement.step())
            counts.add(statement.text(0), statement.optionalText(1).value_or(vocabulary::screening::pending),
                       static_cast<int>(statement.integer(2)), static_cast<int>(statement.integer(3)));
        return counts;
    });
}

QCoro::Task<std::vector<StoredMessage>> SqlMessageStore::messagesIn(QString accountId, QString folder)
{
    return database_->run([=](SqliteConnection& connection) {
        // The same order as inboxPage, but without a limit, so a large folder is loaded whole.
        return listMessages(connection, "WHERE m.account_id = ?1 AND m.mailbox_id = ?2 ORDER BY m.sent_at DESC, m.rowid",
                            accountId, folder);
    });
}

QCoro::Task<std::vector<StoredMessage>> SqlMessageStore::starredMessages(QString accountId)
{
    return database_->run([=](SqliteConnection& connection) {
        // Stars cut across folders, so there is no folder condition, and no argument is passed
        // because the text has no ?2.
        return listMessages(connection, "WHERE m.account_id = ?1 AND m.is_flagged = 1 ORDER BY m.sent_at DESC, m.rowid",
                            accountId);
    });
}

QCoro::Task<std::optional<StoredMessage>> SqlMessageStore::findMessage(QString accountId, QString remoteId)
{
    return database_->run([=](SqliteConnection& connection) -> std::optional<StoredMessage> {
        // Here ?2 is the remote id rather than a folder. No order is given, as one match at most
        // is expected and the first is taken.
        auto found = listMessages(connection, "WHERE m.account_id = ?1 AND m.remote_id = ?2", accountId, remoteId);
        if (found.empty())
            return std::nullopt;
        return std::move(found.front());
    });
}

QCoro::Task<std::vector<FoundMessage>> SqlMessageStore::messagesInThread(QString accountId, QString threadId)
{
    return database_->run([=](SqliteConnection& connection) {
        // Oldest first, the reverse of the folder lists, so that a conversation reads downwards.
        // The folder is added behind the shared columns, which puts it at index columnCount; a
        // column inserted before it would shift that index.
        auto statement = connection.prepare(
            (std::string("SELECT ") + messageRow::columns
             + ", m.mailbox_id FROM messages m WHERE m.account_id = ?1 AND m.thread_id = ?2"
               " ORDER BY m.sent_at, m.rowid")
                .c_str());
        statement.bind(1, accountId).bind(2, threadId);
        std::vector<FoundMessage> thread;
        while (statement.step())
            thread.push_back({.message = messageRow::read(statement).message,
                              .folder = statement.text(messageRow::columnCount)});
        return thread;
    });
}

QCoro::Task<std::vector<FoundMessage>> SqlMessageStore::searchMessages(QString accountId, MessageQuery query,
                                                                       int limit)
{
    // The planned path leaves it to the search to choose its way; searchMessagesBy is there for
    // callers that want a certain one.
    return searchMessagesBy(messageSearch::SearchPath::planned, std::move(accountId), std::move(query), limit);
}

QCoro::Task<std::vector<FoundMessage>> SqlMessageStore::searchMessagesBy(messageSearch::SearchPath path,
                                                                         QString accountId, MessageQuery query,
                                                                         int limit)
{
    return database_->run([=](SqliteConnection& connection) {
        return messageSearch::search(connection, accountId, query, limit, path).found;
    });
}

QCoro::Task<> SqlMessageStore::catchUpSearchIndex()
{
    // The whole loop is one database task, so it holds the connection until the backlog is gone. A
    // backlog of 12000 is taken as 5000, 5000 and 2000; the last batch is short, which ends the
    // loop and, with the count past 10000, merges the index. The count is shared with the idle
    // catch-up, which also touches it on the worker.
    return database_->run([state = catchUp_](SqliteConnection& connection) {
        while (catchUpOnWorker(connection, catchUpNowBatch, state->indexedSinceCompaction) == catchUpNowBatch) {
        }
    });
}

QCoro::Task<std::int64_t> SqlMessageStore::searchBacklog()
{
    return database_->run([](SqliteConnection& connection) { return messageSearch::backlogSize(connection); });
}

// Changes the stored flags alone and queues nothing for the server; applyAndQueue does both.
QCoro::Task<> SqlMessageStore::setMessageFlags(QString accountId, QString remoteId, MessageFlagChanges changes)
{
    return database_->run(
        [=](SqliteConnection& connection) { writeFlags(connection, accountId, remoteId, changes); });
}

QCoro::Task<> SqlMessageStore::setFolder(QString accountId, QString remoteId, QString folder)
{
    return database_->run([=](SqliteConnection& connection) {
        // writeFolder makes sure of the mailbox and then moves the message, and expects its caller
        // to commit the two together.
        SqliteTransaction transaction(connection);
        writeFolder(connection, accountId, remoteId, folder);
        transaction.commit();
    });
}

QCoro::Task<std::optional<StoredBody>> SqlMessageStore::bodyFor(QString accountId, QString remoteId)
{
    return database_->run([=](SqliteConnection& connection) {
        auto statement = connection.prepare("SELECT plain_text, html FROM message_bodies WHERE message_id = ?");
        statement.bind(1, vocabulary::messageKey(accountId, remoteId));
        // No row means that no body has been stored yet. A stored body can still have neither text
        // nor HTML, which comes back as a StoredBody with both parts absent.
        if (!statement.step())
            return std::optional<StoredBody>();
        return std::optional<StoredBody>(StoredBody{statement.optionalText(0), statement.optionalText(1)});
    });
}

QCoro::Task<> SqlMessageStore::saveBody(QString accountId, QString remoteId, std::optional<QString> plainText,
                                        std::optional<QString> html)
{
    // Body text is searched, so a body that arrives after its header has to be indexed as well.
    noteSearchedWrite();
    return database_->run([=](SqliteConnection& connection) {
        MessageWriter(connection).writeBody(vocabulary::messageKey(accountId, remoteId), plainText, html);
    });
}

QCoro::Task<std::vector<MailAttachment>> SqlMessageStore::attachmentsFor(QString accountId, QString remoteId)
{
    return database_->run([key = vocabulary::messageKey(accountId, remoteId)](SqliteConnection& connection) {
        auto statement = connection.prepare(
            "SELECT id, filename, mime_type, size_bytes FROM attachments WHERE message_id = ? ORDER BY rowid");
        statement.bind(1, key);
        std::vector<MailAttachment> attachments;
        while (statement.step()) {
            // Stored ids start with the message key and one separator character, which keeps them
            // unique across messages. Both are cut off here: with a key of 12 characters the
            // attachment's own id starts at position 13. The writer and this line must agree on
            // that form.
            attachments.push_back(MailAttachment{.id = statement.text(0).mid(key.size() + 1),
                                                 .filename = statement.text(1),
                                                 .mimeType = statement.optionalText(2),
                                                 .size = statement.integer(3)});
        }
        return attachments;
    });
}

QCoro::Task<> SqlMessageStore::saveAttachments(QString accountId, QString remoteId,
                                               std::vector<MailAttachment> attachments)
{
    return database_->run([key = vocabulary::messageKey(accountId, remoteId),
                           attachments = std::move(attachments)](SqliteConnection& connection) {
        // Replacing the set takes effect at the commit, so readers find either the old attachments
        // or the new ones.
        SqliteTransaction transaction(connection);
        MessageWriter(connection).replaceAttachments(key, attachments);
        transaction.commit();
    });
}

// The second parameter is not used: an account has a single cursor, kept under the inbox, and
// saveCursor writes to the same place. An empty result means that no cursor has been saved. Text
// that is not valid JSON makes the parse throw, and the failure reaches the caller through the
// task.
QCoro::Task<std::optional<SyncCursorData>> SqlMessageStore::cursorFor(QString accountId, QString)
{
    return database_->run([=](SqliteConnection& connection) {
        auto statement =
            connection.prepare("SELECT cursor_json FROM sync_cursors WHERE account_id = ? AND mailbox_id = ?");
        statement.bind(1, accountId).bind(2, vocabulary::folder::inbox);
        if (!statement.step())
            return std::optional<SyncCursorData>();
        return std::optional<SyncCursorData>(
            SyncCursorData{nlohmann::ordered_json::parse(statement.text(0).toStdString())});
    });
}

QCoro::Task<> SqlMessageStore::saveCursor(QString accountId, QString, SyncCursorData cursor)
{
    return database_->run([=](SqliteConnection& connection) {
        connection
            .prepare("INSERT INTO sync_cursors (account_id, mailbox_id, cursor_json) VALUES (?1, ?2, ?3)"
                     " ON CONFLICT (account_id, mailbox_id) DO UPDATE SET cursor_json = excluded.cursor_json")
            .bind(1, accountId)
            .bind(2, vocabulary::folder::inbox)
            .bind(3, QString::fromStdString(cursor.values.dump()))
            .run();
    });
}

// The EXISTS condition makes a snooze for an unknown account insert nothing. The WHERE clause also
// has a second use: without one, SQLite could take the ON of ON CONFLICT after a SELECT for a join
// condition. An `until` that is not valid is stored as NULL and does not come due.
QCoro::Task<> SqlMessageStore::setSnooze(QString accountId, QString remoteId, QDateTime until)
{
    return database_->run([=](SqliteConnection& connection) {
        // Snoozing again keeps the row, and with it the message's place in the order.
        connection
            .prepare(
                "INSERT INTO snoozes (account_id, remote_id, wake_at_ms) SELECT ?1, ?2, ?3"
                " WHERE EXISTS (SELECT 1 FROM accounts WHERE id = ?1)"
                " ON CONFLICT (account_id, remote_id) DO UPDATE SET wake_at_ms = excluded.wake_at_ms")
            .bind(1, accountId)
            .bind(2, remoteId)
            .bind(3, wakeTimeOf(until))
            .run();
    });
}

QCoro::Task<std::vector<QString>> SqlMessageStore::dueSnoozes(QString accountId, QDateTime now)
{
    return database_->run([=](SqliteConnection& connection) {
        auto statement =
            connection.prepare("SELECT remote_id FROM snoozes WHERE account_id = ? AND wake_at_ms <= ? ORDER BY rowid");
        // A snooze is due from its very millisecond on, as the comparison includes equality. If
        // `now` is not valid it binds NULL, the comparison is true for no row and the result is
        // empty. Reading leaves the rows in place, so a snooze is reported again until clearSnooze
        // removes it.
        statement.bind(1, accountId).bind(2, wakeTimeOf(now));
        std::vector<QString> due;
        while (statement.step())
            due.push_back(statement.text(0));
        return due;
    });
}

QCoro::Task<> SqlMessageStore::clearSnooze(QString accountId, QString remoteId)
{
    return database_->run([=](SqliteConnection& connection) {
        connection.prepare("DELETE FROM snoozes WHERE account_id = ? AND remote_id = ?")
            .bind(1, accountId)
            .bind(2, remoteId)
            .run();
    });
}

QCoro::Task<std::vector<LocalDraft>> SqlMessageStore::draftsFor(QString accountId, std::optional<QString> status)
{
    return database_->run([=](SqliteConnection& connection) {
        // readDraft depends on this column order. Drafts updated in the same second keep the order
        // in which they were added.
        auto statement = connection.prepare(
            "SELECT id, account_id, recipients_json, subject, body, in_reply_to, updated_at FROM drafts"
            " WHERE account_id = ? ORDER BY updated_at DESC, rowid");
        statement.bind(1, accountId);
        std::vector<LocalDraft> drafts;
        while (statement.step()) {
            LocalDraft draft = readDraft(statement);
            // The query selects no status column, so the filter has to wait until the draft is
            // decoded. Without a requested status every draft is returned.
            if (!status || draft.status == *status)
                drafts.push_back(std::move(draft));
        }
        return drafts;
    });
}

QCoro::Task<> SqlMessageStore::saveDraft(LocalDraft draft)
{
    // The recipients column takes whatever encodeExtras yields, and readDraft hands it back to
    // decodeExtras, so the two must change together. The update time is stored in whole seconds: a
    // draft saved at 12:00:00.750 reads back as 12:00:00.
    return database_->run([draft = std::move(draft)](SqliteConnection& connection) {
        connection
            .prepare("INSERT INTO drafts (id, account_id, recipients_json, subject, body, in_reply_to, updated_at)"
                     " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"
                     " ON CONFLICT (id) DO UPDATE SET account_id = excluded.account_id,"
                     " recipients_json = excluded.recipients_json, subject = excluded.subject, body = excluded.body,"
                     " in_reply_to = excluded.in_reply_to, updated_at = excluded.updated_at")
            .bind(1, draft.id)
            .bind(2, draft.accountId)
            .bind(3, draftRecordCodec::encodeExtras(draft))
            .bind(4, draft.subject)
            .bind(5, draft.body)
            .bind(6, draft.inReplyTo)
            .bind(7, std::int64_t{draft.updatedAt.toSecsSinceEpoch()})
            .run();
    });
}

QCoro::Task<> SqlMessageStore::deleteDraft(QString accountId, QString draftId)
{
    return database_->run([=](SqliteConnection& connection) {
        // Matching the account as well keeps a draft id from removing a draft that belongs to
        // another account.
        connection.prepare("DELETE FROM drafts WHERE id = ? AND account_id = ?").bind(1, draftId).bind(2, accountId).run();
    });
}

QCoro::Task<std::vector<SenderRule>> SqlMessageStore::senderRules(QString accountId)
{
    return database_->run([=](SqliteConnection& connection) {
        // Rows with a deletion time are kept in the table but do not count as rules.
        auto statement = connection.prepare(
            "SELECT rule_type, normalized_value, action, priority FROM sender_rules"
            " WHERE account_ref = ? AND deleted_at IS NULL ORDER BY rowid");
        statement.bind(1, accountId);
        std::vector<SenderRule> rules;
        while (statement.step()) {
            // Values that are not recognised do not fail the read: a type other than "domain" is
            // taken as an address, and an unknown action becomes `screen`.
            rules.push_back(SenderRule{
                .type = statement.text(0) == QLatin1String("domain") ? RuleType::domain : RuleType::address,
                .normalizedValue = statement.text(1),
                .action = enumFromName(senderActionNames, statement.text(2)).value_or(SenderAction::screen),
                .priority = static_cast<int>(statement.integer(3))});
        }
        return rules;
    });
}

QCoro::Task<> SqlMessageStore::saveSenderRule(QString accountId, SenderRule rule)
{
    return database_->run([=](SqliteConnection& connection) {
        // The id is derived from the rule's type and value, so the conflict branch is the normal
        // way to change the action or priority of an existing rule.
        connection
            .prepare("INSERT INTO sender_rules (id, account_ref, rule_type, normalized_value, action, priority)"
                     " VALUES (?1, ?2, ?3, ?4, ?5, ?6)"
                     " ON CONFLICT (id) DO UPDATE SET account_ref = excluded.account_ref,"
                     " rule_type = excluded.rule_type, normalized_value = excluded.normalized_value,"
                     " action = excluded.action, priority = excluded.priority")
            .bind(1, senderRuleId(accountId, rule))
            .bind(2, accountId)
            .bind(3, enumName(ruleTypeNames, rule.type))
            .bind(4, rule.normalizedValue)
            .bind(5, enumName(senderActionNames, rule.action))
            .bind(6, std::int64_t{rule.priority})
            .run();
    });
}

QCoro::Task<> SqlMessageStore::deleteSenderRule(QString accountId, SenderRule rule)
{
    return database_->run([=](SqliteConnection& connection) {
        // The action and priority of the `rule` passed in play no part; the id covers account,
        // type and value.
        connection.prepare("DELETE FROM sender_rules WHERE id = ?").bind(1, senderRuleId(accountId, rule)).run();
    });
}

QCoro::Task<QSet<QString>> SqlMessageStore::knownCorrespondents(QString accountId)
{
    return database_->run([=](SqliteConnection& connection) {
        QSet<QString> addresses;
        // The cached contacts are not tied to an account, so they count for whichever account is
        // asked about; the sent mail below is limited to this one.
        auto cached = connection.prepare("SELECT address FROM contacts_cache WHERE is_known_correspondent = 1");
        while (cached.step())
            addresses.insert(cached.text(0));
        auto sent = connection.prepare(
            "SELECT to_addresses, cc_addresses FROM messages WHERE account_id = ? AND mailbox_id = ?");
        sent.bind(1, accountId).bind(2, vocabulary::folder::sent);
        while (sent.step()) {
            for (int column : {0, 1}) {
                for (const QString& address : messageRow::addressesOf(sent.optionalText(column)))
                    addresses.insert(address.trimmed().toLower());
            }
        }
        return addresses;
    });
}

QCoro::Task<std::vector<Correspondent>> SqlMessageStore::correspondentsMatching(QString text, int limit)
{
    return database_->run([=](SqliteConnection& connection) {
        // Makes the typed text literal for LIKE, so that "a_b" does not match "axb". Backslashes
        // must be doubled first: "50%" becomes "50\%", and doubling afterwards would give "50\\%",
        // a literal backslash followed by a live wildcard.
        QString escaped = text.trimmed();
        escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('%'), QStringLiteral("\\%"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"));
        // Matches the text anywhere in the value. Empty input gives "%%", which matches every
        // sender.
        const QString pattern = QLatin1Char('%') + escaped + QLatin1Char('%');
        std::vector<CorrespondentSighting> sightings;
        // Looks at senders in every account and every folder but sent, where the sender is the
        // user. LIKE ignores case for ASCII letters only.
        auto received = connection.prepare(
            "SELECT from_address, from_display, sent_at FROM messages WHERE mailbox_id <> ?1"
            " AND (from_address LIKE ?2 ESCAPE '\\' OR from_display LIKE ?2 ESCAPE '\\')");
        received.bind(1, vocabulary::folder::sent).bind(2, pattern);
        while (received.step()) {
            // A message without a sent time still counts as a sighting, with an invalid date in
            // place of a made-up one.
            const auto at = received.optionalInteger(2);
            sightings.push_back({.address = received.text(0),
                                 .name = received.optionalText(1).value_or(QString()),
                                 .at = at ? messageRow::fromSeconds(*at) : QDateTime()});
        }
        // Every recipient of sent mail: one found above by name counts as
        // written to as well.
        auto sent = connection.prepare("SELECT to_addresses, cc_addresses, sent_at FROM messages WHERE mailbox_id = ?");
        sent.bind(1, vocabulary::folder::sent);
        while (sent.step()) {
            const auto at = sent.optionalInteger(2);
            for (int column : {0, 1}) {
                for (const QString& address : messageRow::addressesOf(sent.optionalText(column)))
                    sightings.push_back({.address = address,
                                         .writtenTo = true,
                                         .at = at ? messageRow::fromSeconds(*at) : QDateTime()});
            }
        }
        // Gets the text as typed, since the escaping was meant for LIKE alone. The ranking also
        // has to sort out the recipients that do not match, because the sent mail was added
        // without a text condition.
        return rankCorrespondents(sightings, text, limit);
    });
}

QCoro::Task<std::optional<QString>> SqlMessageStore::signatureOf(QString accountId)
{
    return database_->run([=](SqliteConnection& connection) {
        const auto settings = settingsOf(connection, accountId);
        // Empty both for an unknown account and for one whose settings hold no signature.
        return settings ? accountSettings::signature(*settings) : std::nullopt;
    });
}

QCoro::Task<> SqlMessageStore::setSignature(QString accountId, std::optional<QString> html)
{
    return database_->run([=](SqliteConnection& connection) {
        // Capturing by reference is fine here because editSettings calls the function before it
        // returns.
        editSettings(connection, accountId,
                     [&](const QString& settings) { return accountSettings::withSignature(settings, html); });
    });
}

QCoro::Task<bool> SqlMessageStore::signInNeeded(QString accountId)
{
    return database_->run([=](SqliteConnection& connection) {
        const auto settings = settingsOf(connection, accountId);
        // An account without a row needs no sign-in, so the answer for it is false.
        return settings && accountSettings::signInNeeded(*settings);
    });
}

QCoro::Task<> SqlMessageStore::setSignInNeeded(QString accountId, bool needed)
{
    return database_->run([=](SqliteConnection& connection) {
        editSettings(connection, accountId,
                     [&](const QString& settings) { return accountSettings::withSignInNeeded(settings, needed); });
    });
}

}  // namespace fenro

namespace fenro {

// Commits the local change and the operation that carries it to the server as one. Written apart,
// a failure in between could leave a change that is shown but not sent, or one that is sent but
// not shown.
QCoro::Task<> SqlMessageStore::applyAndQueue(LocalChange change, PendingOperation operation)
{
    return database_->run([change = std::move(change), operation = std::move(operation)](SqliteConnection& connection) {
        SqliteTransaction transaction(connection);
        // The operation's target is the remote id of the message that changes. With no flag set
        // this does nothing, so a plain move passes through to the folder step.
        writeFlags(connection, operation.accountId, operation.target, change.flags);
        if (change.folder)
            writeFolder(connection, operation.accountId, operation.target, *change.folder);
        operationQueueTable::queue(connection, operation);
        transaction.commit();
    });
}

// Pending and abandoned operations are told apart by their status alone; abandonedOperations is
// the same read with the other status.
QCoro::Task<std::vector<PendingOperation>> SqlMessageStore::pendingOperations(QString accountId)
{
    return database_->run([=](SqliteConnection& connection) {
        return operationQueueTable::operationsOf(connection, accountId, operationQueueTable::pendingStatus);
    });
}

QCoro::Task<std::vector<PendingOperation>> SqlMessageStore::abandonedOperations(QString accountId)
{
    return database_->run([=](SqliteConnection& connection) {
        return operationQueueTable::operationsOf(connection, accountId, operationQueueTable::abandonedStatus);
    });
}

QCoro::Task<bool> SqlMessageStore::hasQueuedChange(QString accountId, QString remoteId)
{
    return database_->run([=](SqliteConnection& connection) {
        return operationQueueTable::hasPending(connection, accountId, remoteId);
    });
}

QCoro::Task<> SqlMessageStore::removeOperation(QString accountId, QString operationId)
{
    return database_->run([=](SqliteConnection& connection) {
        operationQueueTable::remove(connection, accountId, operationId);
    });
}

QCoro::Task<std::optional<PendingOperation>> SqlMessageStore::recordOperationFailure(QString accountId,
                                                                                     QString operationId)
{
    return database_->run([=](SqliteConnection& connection) {
        SqliteTransaction transaction(connection);
        // The count is returned only after the commit, so the caller does not act on a failure
        // that was not stored. `maxAttempts` is passed down so that the counting and the limit are
        // handled in the same transaction.
        auto counted = operationQueueTable::recordFailure(connection, accountId, operationId, maxAttempts);
        transaction.commit();
        return counted;
    });
}

QCoro::Task<> SqlMessageStore::retryOperation(QString accountId, QString operationId)
{
    return database_->run([=](SqliteConnection& connection) {
        operationQueueTable::retry(connection, accountId, operationId);
    });
}

}  // namespace fenro
