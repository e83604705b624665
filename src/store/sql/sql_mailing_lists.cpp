/*
 * Reads the mailing list headers stored with a message, and records and looks up when an account
 * left a list. The work runs through the database's run(), with its arguments copied in because
 * they do not outlive the call.
 */
#include "core/db/app_database.h"
#include "store/records/mail_vocabulary.h"
#include "store/sql/sql_message_store.h"

namespace fenro {

QCoro::Task<std::optional<MailingListHeaders>> SqlMessageStore::mailingListOf(QString accountId, QString remoteId)
{
    return database_->run([key = vocabulary::messageKey(accountId, remoteId)](SqliteConnection& connection) {
        auto statement = connection.prepare(
            "SELECT list_id, unsubscribe, unsubscribe_post FROM mailing_lists WHERE message_id = ?");
        statement.bind(1, key);
        // No row means the message came through no list or that none was ever noted for it; the
        // two look the same here.
        if (!statement.step())
            return std::optional<MailingListHeaders>();
        return std::optional(MailingListHeaders{
            .listId = statement.text(0), .unsubscribe = statement.text(1), .unsubscribePost = statement.text(2)});
    });
}

// There is one row per account and list, so leaving a list again moves the time forward or back to
// `at` instead of adding a second entry.
QCoro::Task<> SqlMessageStore::noteListLeft(QString accountId, QString listKey, QDateTime at)
{
    return database_->run([=](SqliteConnection& connection) {
        connection
            .prepare("INSERT INTO left_mailing_lists (account_id, list_key, left_at_ms) VALUES (?1, ?2, ?3)"
                     " ON CONFLICT (account_id, list_key) DO UPDATE SET left_at_ms = excluded.left_at_ms")
            .bind(1, accountId)
            .bind(2, listKey)
            .bind(3, std::int64_t{at.toMSecsSinceEpoch()})
            .run();
    });
}

QCoro::Task<std::optional<QDateTime>> SqlMessageStore::listLeftAt(QString accountId, QString listKey)
{
    return database_->run([=](SqliteConnection& connection) {
        auto statement =
            connection.prepare("SELECT left_at_ms FROM left_mailing_lists WHERE account_id = ? AND list_key = ?");
        statement.bind(1, accountId).bind(2, listKey);
        if (!statement.step())
            return std::optional<QDateTime>();
        // Milliseconds match what noteListLeft stores. The instant is kept but not the time zone
        // it was given in: Qt returns it as local time.
        return std::optional(QDateTime::fromMSecsSinceEpoch(statement.integer(0)));
    });
}

}  // namespace fenro
