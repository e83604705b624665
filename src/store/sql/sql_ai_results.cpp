/*
 * Keeps one AI result text per feature and subject, under an id joined from the two, so saving
 * again replaces the earlier text and reading finds the latest.
 */
#include "core/db/app_database.h"
#include "store/sql/sql_message_store.h"

namespace fenro {
namespace {

QString resultId(const QString& feature, const QString& subject)
{
    return feature + QLatin1Char(':') + subject;
}

}  // namespace

// Gives no value when nothing was saved; a saved empty text still counts as a result.
QCoro::Task<std::optional<QString>> SqlMessageStore::aiResultFor(QString feature, QString subject)
{
    return database_->run([id = resultId(feature, subject)](SqliteConnection& connection) {
        auto statement = connection.prepare("SELECT result_text FROM ai_results WHERE id = ?");
        statement.bind(1, id);
        if (!statement.step())
            return std::optional<QString>();
        return std::optional(statement.text(0));
    });
}

QCoro::Task<> SqlMessageStore::saveAiResult(QString feature, QString subject, QString text, QString billingSource)
{
    // The work copies its arguments because this is no coroutine: the parameters are gone once the
    // task is returned.
    return database_->run([=](SqliteConnection& connection) {
        // created_at is not inserted explicitly, so excluded.created_at is the column's default,
        // and a replaced result takes it as well.
        connection
            .prepare("INSERT INTO ai_results (id, feature, subject_ref, result_text, billing_source)"
                     " VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (id) DO UPDATE SET result_text = excluded.result_text,"
                     " billing_source = excluded.billing_source, created_at = excluded.created_at")
            .bind(1, resultId(feature, subject))
            .bind(2, feature)
            .bind(3, subject)
            .bind(4, text)
            .bind(5, billingSource)
            .run();
    });
}

}  // namespace fenro
