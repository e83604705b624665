#include "features/mail/data/message_search.h"

#include "core/db/sqlite_connection.h"
#include "core/text_folding.h"
#include "features/mail/data/message_row.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace fenro::messageSearch {
namespace {

constexpr qsizetype trigram = 3;

// A scanned row costs about as much as an index hit (both read and decrypt a
// row); the scan walks about resultLimit * messages / hits rows.
constexpr double scanRowCostInIndexHits = 1.0;

const std::string matchesQuery =
    "(contains_folded(?2, m.from_address, m.from_display, m.subject, m.preview)"
    " OR contains_folded(?2, (SELECT plain_text FROM message_bodies WHERE message_id = m.id)))";

const std::string newestFirst = " ORDER BY m.sent_at DESC, m.rowid LIMIT 50";

const std::string scanSql = std::string("SELECT ") + messageRow::columns
    + " FROM messages m WHERE m.account_id = ?1 AND m.screening_state = 'accepted' AND " + matchesQuery
    + newestFirst;

// CROSS JOIN keeps the backlog as the outer loop, so only its rows are read.
const std::string backlogScanSql = std::string("SELECT ") + messageRow::columns
    + " FROM message_search_backlog s CROSS JOIN messages m ON m.rowid = s.message_rowid"
      " WHERE m.account_id = ?1 AND m.screening_state = 'accepted' AND "
    + matchesQuery + newestFirst;

const std::string indexSql = std::string("SELECT ") + messageRow::columns
    + " FROM messages m"
      " WHERE m.rowid IN (SELECT rowid FROM message_search WHERE message_search MATCH ?2)"
      " AND m.rowid NOT IN (SELECT message_rowid FROM message_search_backlog)"
      " AND +m.account_id = ?1 AND +m.screening_state = 'accepted'"
    + newestFirst;

std::vector<messageRow::Row> rowsOf(SqliteConnection& connection, const std::string& sql, const QString& accountId,
                                    const QString& argument)
{
    auto statement = connection.prepare(sql.c_str());
    statement.bind(1, accountId).bind(2, argument);
    std::vector<messageRow::Row> rows;
    while (statement.step())
        rows.push_back(messageRow::read(statement));
    return rows;
}

// A phrase of the index's query language: the text in double quotes, inner
// quotes doubled. With the trigram tokenizer it matches the text as a substring.
QString phrase(const QString& query)
{
    QString quoted = query;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// How many indexed messages hold the query, counting no further than `cap`:
// the index stops reading once it has found that many.
std::int64_t indexedHitsUpTo(SqliteConnection& connection, const QString& query, std::int64_t cap)
{
    auto statement = connection.prepare(
        "SELECT count(*) FROM (SELECT rowid FROM message_search WHERE message_search MATCH ? LIMIT ?)");
    statement.bind(1, phrase(query)).bind(2, cap);
    return statement.step() ? statement.integer(0) : 0;
}

bool newerFirst(const messageRow::Row& a, const messageRow::Row& b)
{
    const auto& dateA = a.message.sentAt;
    const auto& dateB = b.message.sentAt;
    if (dateA.has_value() != dateB.has_value())
        return dateA.has_value();
    if (dateA && *dateA != *dateB)
        return *dateA > *dateB;
    return a.rowid < b.rowid;
}

std::vector<StoredMessage> messagesOf(std::vector<messageRow::Row> rows)
{
    std::sort(rows.begin(), rows.end(), newerFirst);
    rows.resize(std::min<std::size_t>(rows.size(), resultLimit));
    std::vector<StoredMessage> messages;
    messages.reserve(rows.size());
    for (auto& row : rows)
        messages.push_back(std::move(row.message));
    return messages;
}

std::vector<StoredMessage> searchIndex(SqliteConnection& connection, const QString& accountId, const QString& query)
{
    auto rows = rowsOf(connection, indexSql, accountId, phrase(query));
    auto pending = rowsOf(connection, backlogScanSql, accountId, query);
    rows.insert(rows.end(), std::make_move_iterator(pending.begin()), std::make_move_iterator(pending.end()));
    return messagesOf(std::move(rows));
}

SearchPath plannedPath(SqliteConnection& connection, const QString& query)
{
    if (query.size() < trigram)
        return SearchPath::scan;
    // Past sqrt(resultLimit * messages) hits the scan is cheaper, so the
    // count need not go further.
    const std::int64_t messages = connection.queryInteger("SELECT max(rowid) FROM messages");
    const auto cap = static_cast<std::int64_t>(
                         std::sqrt(static_cast<double>(resultLimit) * static_cast<double>(messages) / scanRowCostInIndexHits))
        + 1;
    return choosePath(query.size(), indexedHitsUpTo(connection, query, cap), messages);
}

}  // namespace

QString normalizedQuery(const QString& query)
{
    QString text = foldCase(query.trimmed());
    text.replace(QLatin1Char('%'), QLatin1Char(' ')).replace(QLatin1Char('_'), QLatin1Char(' '));
    return text.trimmed();
}

SearchPath choosePath(qsizetype queryLength, std::int64_t indexedHits, std::int64_t messageCount)
{
    if (queryLength < trigram)
        return SearchPath::scan;
    if (indexedHits <= 0)
        return SearchPath::index;
    const double hits = static_cast<double>(indexedHits);
    const double scannedRows = static_cast<double>(resultLimit) * static_cast<double>(messageCount) / hits;
    return scannedRows * scanRowCostInIndexHits < hits ? SearchPath::scan : SearchPath::index;
}

std::vector<StoredMessage> search(SqliteConnection& connection, const QString& accountId, const QString& query,
                                  SearchPath path)
{
    if (path == SearchPath::planned)
        path = plannedPath(connection, query);
    if (path == SearchPath::index && query.size() >= trigram)
        return searchIndex(connection, accountId, query);
    return messagesOf(rowsOf(connection, scanSql, accountId, query));
}

int catchUp(SqliteConnection& connection, int limit)
{
    SqliteTransaction transaction(connection);
    auto pending = connection.prepare(
        "SELECT message_rowid, never_indexed FROM message_search_backlog ORDER BY message_rowid LIMIT ?");
    pending.bind(1, std::int64_t{limit});
    auto unindex = connection.prepare("DELETE FROM message_search WHERE rowid = ?");
    auto index = connection.prepare(
        "INSERT INTO message_search (rowid, from_address, from_display, subject, preview, plain_text)"
        " SELECT m.rowid, fold(m.from_address), fold(m.from_display), fold(m.subject), fold(m.preview),"
        " fold(b.plain_text) FROM messages m LEFT JOIN message_bodies b ON b.message_id = m.id WHERE m.rowid = ?");
    auto done = connection.prepare("DELETE FROM message_search_backlog WHERE message_rowid = ?");
    std::vector<std::pair<std::int64_t, bool>> rows;
    while (pending.step())
        rows.emplace_back(pending.integer(0), pending.integer(1) != 0);
    for (const auto& [rowid, neverIndexed] : rows) {
        if (!neverIndexed) {
            unindex.reset();
            unindex.bind(1, rowid).run();
        }
        index.reset();
        index.bind(1, rowid).run();
        done.reset();
        done.bind(1, rowid).run();
    }
    transaction.commit();
    return static_cast<int>(rows.size());
}

std::int64_t backlogSize(SqliteConnection& connection)
{
    return connection.queryInteger("SELECT count(*) FROM message_search_backlog");
}

}  // namespace fenro::messageSearch
