#include "features/mail/data/message_search.h"

#include "core/db/sqlite_connection.h"
#include "core/text_folding.h"
#include "features/mail/data/message_row.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <string>

namespace fenro::messageSearch {
namespace {

constexpr qsizetype trigram = 3;

// A planned search first looks through this many of the newest messages: a
// query that many of them hold is answered there, and the rest tell how
// often the query occurs.
constexpr std::int64_t probedRows = 160;

// Hits read from the index beyond four times the estimate, but at least
// this many, mean the estimate was wrong and the scan is safer.
constexpr std::int64_t leastHitCap = 2000;

const std::string accepted = " m.account_id = ?1 AND m.screening_state = 'accepted' ";

const std::string matchesQuery =
    "(contains_folded(?2, m.from_address, m.from_display, m.subject, m.preview)"
    " OR contains_folded(?2, (SELECT plain_text FROM message_bodies WHERE message_id = m.id)))";

const std::string newestFirst = " ORDER BY m.sent_at DESC, m.rowid";
const std::string firstResults = newestFirst + " LIMIT 50";

const std::string scanSql =
    std::string("SELECT ") + messageRow::columns + " FROM messages m WHERE" + accepted + "AND " + matchesQuery
    + firstResults;

// The scan over the ?3 newest messages only.
const std::string newestScanSql = std::string("SELECT ") + messageRow::columns
    + " FROM messages m WHERE m.rowid IN (SELECT m.rowid FROM messages m WHERE" + accepted + newestFirst
    + " LIMIT ?3) AND " + matchesQuery + firstResults;

// CROSS JOIN keeps the backlog as the outer loop, so only its rows are read.
const std::string backlogScanSql = std::string("SELECT ") + messageRow::columns
    + " FROM message_search_backlog s CROSS JOIN messages m ON m.rowid = s.message_rowid WHERE" + accepted
    + "AND " + matchesQuery + firstResults;

const std::string rowWithIdSql =
    std::string("SELECT ") + messageRow::columns + " FROM messages m WHERE m.rowid = ?2 AND" + accepted;

// Walks the date index alone: the row id is part of each of its entries.
const std::string newestIdsSql = "SELECT m.rowid FROM messages m WHERE" + accepted + newestFirst;

std::vector<messageRow::Row> rowsOf(SqliteStatement& statement)
{
    std::vector<messageRow::Row> rows;
    while (statement.step())
        rows.push_back(messageRow::read(statement));
    return rows;
}

std::vector<messageRow::Row> matchingRows(SqliteConnection& connection, const std::string& sql,
                                          const QString& accountId, const QString& query)
{
    auto statement = connection.prepare(sql.c_str());
    statement.bind(1, accountId).bind(2, query);
    return rowsOf(statement);
}

std::vector<messageRow::Row> newestMatchingRows(SqliteConnection& connection, const QString& accountId,
                                                const QString& query, std::int64_t newest)
{
    auto statement = connection.prepare(newestScanSql.c_str());
    statement.bind(1, accountId).bind(2, query).bind(3, newest);
    return rowsOf(statement);
}

std::vector<messageRow::Row> rowsWithIds(SqliteConnection& connection, const QString& accountId,
                                         const std::vector<std::int64_t>& ids)
{
    auto statement = connection.prepare(rowWithIdSql.c_str());
    std::vector<messageRow::Row> rows;
    for (const std::int64_t id : ids) {
        statement.reset();
        statement.bind(1, accountId).bind(2, id);
        if (statement.step())
            rows.push_back(messageRow::read(statement));
    }
    return rows;
}

std::vector<std::int64_t> idsOf(SqliteStatement& statement)
{
    std::vector<std::int64_t> ids;
    while (statement.step())
        ids.push_back(statement.integer(0));
    return ids;
}

// A phrase of the index's query language: the text in double quotes, inner
// quotes doubled. With the trigram tokenizer it matches the text as a substring.
QString phrase(const QString& query)
{
    QString quoted = query;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Row ids of indexed messages holding the query, ascending, at most `cap`.
std::vector<std::int64_t> indexedHits(SqliteConnection& connection, const QString& query, std::int64_t cap)
{
    auto statement =
        connection.prepare("SELECT rowid FROM message_search WHERE message_search MATCH ?1 ORDER BY rowid LIMIT ?2");
    statement.bind(1, phrase(query)).bind(2, cap);
    return idsOf(statement);
}

// The hits whose index entries are up to date; the backlog is scanned instead.
std::vector<std::int64_t> currentHits(SqliteConnection& connection, const std::vector<std::int64_t>& hits)
{
    auto statement = connection.prepare("SELECT message_rowid FROM message_search_backlog ORDER BY message_rowid");
    const auto backlog = idsOf(statement);
    std::vector<std::int64_t> current;
    std::set_difference(hits.begin(), hits.end(), backlog.begin(), backlog.end(), std::back_inserter(current));
    return current;
}

// The newest 50 of the hits (ascending ids), by walking the date index.
std::vector<std::int64_t> newestOf(SqliteConnection& connection, const QString& accountId,
                                   const std::vector<std::int64_t>& hits)
{
    auto statement = connection.prepare(newestIdsSql.c_str());
    statement.bind(1, accountId);
    std::vector<std::int64_t> newest;
    while (newest.size() < static_cast<std::size_t>(resultLimit) && statement.step()) {
        const std::int64_t id = statement.integer(0);
        if (std::binary_search(hits.begin(), hits.end(), id))
            newest.push_back(id);
    }
    return newest;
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

std::vector<StoredMessage> scanned(SqliteConnection& connection, const QString& accountId, const QString& query)
{
    return messagesOf(matchingRows(connection, scanSql, accountId, query));
}

// The index's up-to-date hits, either all read or the newest found through
// the date index, together with what the backlog holds.
std::vector<StoredMessage> answeredFromIndex(SqliteConnection& connection, const QString& accountId,
                                             const QString& query, SearchPath path,
                                             const std::vector<std::int64_t>& hits)
{
    const auto current = currentHits(connection, hits);
    auto rows = rowsWithIds(connection, accountId, path == SearchPath::walk ? newestOf(connection, accountId, current)
                                                                            : current);
    auto pending = matchingRows(connection, backlogScanSql, accountId, query);
    rows.insert(rows.end(), std::make_move_iterator(pending.begin()), std::make_move_iterator(pending.end()));
    return messagesOf(std::move(rows));
}

std::vector<StoredMessage> plannedSearch(SqliteConnection& connection, const QString& accountId,
                                         const QString& query)
{
    auto newest = newestMatchingRows(connection, accountId, query, probedRows);
    SearchFigures figures{.messages = connection.queryInteger("SELECT max(rowid) FROM messages"),
                          .backlog = backlogSize(connection)};
    if (newest.size() >= static_cast<std::size_t>(resultLimit) || figures.messages <= probedRows)
        return messagesOf(std::move(newest));
    figures.hits = estimatedHits(static_cast<std::int64_t>(newest.size()), probedRows, figures.messages);
    if (cheapestPath(figures) == SearchPath::scan)
        return scanned(connection, accountId, query);
    const std::int64_t cap = std::max(4 * figures.hits, leastHitCap);
    const auto hits = indexedHits(connection, query, cap);
    figures.hits = static_cast<std::int64_t>(hits.size());
    figures.hitsRead = true;
    const SearchPath path = cheapestPath(figures);
    if (figures.hits >= cap || path == SearchPath::scan)
        return scanned(connection, accountId, query);
    return answeredFromIndex(connection, accountId, query, path, hits);
}

}  // namespace

QString normalizedQuery(const QString& query)
{
    QString text = foldCase(query.trimmed());
    text.replace(QLatin1Char('%'), QLatin1Char(' ')).replace(QLatin1Char('_'), QLatin1Char(' '));
    return text.trimmed();
}

std::vector<StoredMessage> search(SqliteConnection& connection, const QString& accountId, const QString& query,
                                  SearchPath path)
{
    if (query.size() < trigram || path == SearchPath::scan)
        return scanned(connection, accountId, query);
    if (path == SearchPath::planned)
        return plannedSearch(connection, accountId, query);
    return answeredFromIndex(connection, accountId, query, path,
                             indexedHits(connection, query, std::numeric_limits<std::int64_t>::max()));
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
