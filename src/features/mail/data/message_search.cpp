#include "features/mail/data/message_search.h"

#include "core/db/sqlite_connection.h"
#include "core/text_folding.h"
#include "features/mail/data/message_row.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <string>

namespace fenro::messageSearch {
namespace {

constexpr qsizetype trigram = 3;

// A planned search first looks through this many of the newest messages: a
// query that most of them hold is answered there, and the rest tell how
// often the query occurs.
constexpr std::int64_t probedRows = 50;

// Hits read from the index beyond four times the estimate, but at least
// this many, mean the estimate was wrong and the scan is safer.
constexpr std::int64_t leastHitCap = 2000;

// The index is asked for the messages holding the query's three rarest
// trigrams; those are checked against the whole query.
constexpr std::size_t rarestAsked = 3;

// How many messages hold a trigram is counted no further than this, and
// estimated beyond. A trigram below it is rare: its count bounds the hits.
constexpr std::int64_t trigramCountCap = 256;

const std::string accepted = " m.account_id = ?1 AND m.screening_state = 'accepted' ";

const std::string matchesQuery =
    "(contains_folded(?2, m.from_address, m.from_display, m.subject, m.preview)"
    " OR contains_folded(?2, (SELECT plain_text FROM message_bodies WHERE message_id = m.id)))";

const std::string newestFirst = " ORDER BY m.sent_at DESC, m.rowid";
const std::string firstResults = newestFirst + " LIMIT 50";

// A search first finds its hits by row id and date; only the 50 it answers
// with are read whole.
const std::string hitColumns = "SELECT m.rowid, m.sent_at";

const std::string scanSql = hitColumns + " FROM messages m WHERE" + accepted + "AND " + matchesQuery + firstResults;

// CROSS JOIN keeps the backlog as the outer loop, so only its rows are read.
const std::string backlogScanSql =
    hitColumns + " FROM message_search_backlog s CROSS JOIN messages m ON m.rowid = s.message_rowid WHERE" + accepted
    + "AND " + matchesQuery + firstResults;

// A candidate of the index, when it holds the query.
const std::string matchingRowWithIdSql =
    hitColumns + " FROM messages m WHERE m.rowid = ?3 AND" + accepted + "AND " + matchesQuery;

const std::string rowWithIdSql = std::string("SELECT ") + messageRow::columns + " FROM messages m WHERE m.rowid = ?";

// Walks the date index alone: the row id is part of each of its entries.
const std::string newestIdsSql = "SELECT m.rowid FROM messages m WHERE" + accepted + newestFirst;

// A message holding the query: its row id and date.
struct Hit {
    std::int64_t rowid = 0;
    std::optional<std::int64_t> sentAt;
};

Hit hitOf(const SqliteStatement& statement)
{
    return {statement.integer(0), statement.optionalInteger(1)};
}

std::vector<Hit> hitsOf(SqliteStatement& statement)
{
    std::vector<Hit> hits;
    while (statement.step())
        hits.push_back(hitOf(statement));
    return hits;
}

std::vector<Hit> matchingHits(SqliteConnection& connection, const std::string& sql, const QString& accountId,
                              const QString& query)
{
    auto statement = connection.prepare(sql.c_str());
    statement.bind(1, accountId).bind(2, query);
    return hitsOf(statement);
}

// Reads candidates of the index that hold the query.
class CandidateCheck {
public:
    CandidateCheck(SqliteConnection& connection, const QString& accountId, const QString& query)
        : statement_(connection.prepare(matchingRowWithIdSql.c_str())), accountId_(accountId), query_(query)
    {
    }

    std::optional<Hit> matching(std::int64_t id)
    {
        statement_.reset();
        statement_.bind(1, accountId_).bind(2, query_).bind(3, id);
        return statement_.step() ? std::optional(hitOf(statement_)) : std::nullopt;
    }

private:
    SqliteStatement statement_;
    QString accountId_;
    QString query_;
};

// Every candidate that holds the query.
std::vector<Hit> allMatching(SqliteConnection& connection, const QString& accountId, const QString& query,
                             const std::vector<std::int64_t>& candidates)
{
    CandidateCheck check(connection, accountId, query);
    std::vector<Hit> found;
    for (const std::int64_t id : candidates) {
        if (auto hit = check.matching(id))
            found.push_back(*hit);
    }
    return found;
}

// Walks the date index newest first, reading the messages asked for that
// hold the query. A walk can go on where it stopped.
class NewestFirst {
public:
    NewestFirst(SqliteConnection& connection, const QString& accountId, const QString& query)
        : walk_(connection.prepare(newestIdsSql.c_str())), check_(connection, accountId, query)
    {
        walk_.bind(1, accountId);
    }

    // Looks at up to `budget` more messages, adding those `wanted` accepts
    // that hold the query to `found` until it holds 50. False once every
    // message has been looked at.
    template <typename Wanted>
    bool collect(std::vector<Hit>& found, const Wanted& wanted, std::int64_t budget)
    {
        for (std::int64_t looked = 0; looked < budget && found.size() < static_cast<std::size_t>(resultLimit);
             ++looked) {
            if (!walk_.step())
                return false;
            const std::int64_t id = walk_.integer(0);
            if (!wanted(id))
                continue;
            if (auto hit = check_.matching(id))
                found.push_back(*hit);
        }
        return true;
    }

private:
    SqliteStatement walk_;
    CandidateCheck check_;
};

constexpr std::int64_t wholeIndex = std::numeric_limits<std::int64_t>::max();

bool anyMessage(std::int64_t)
{
    return true;
}

// Accepts the ids of a sorted list.
struct AmongIds {
    const std::vector<std::int64_t>& ids;
    bool operator()(std::int64_t id) const { return std::binary_search(ids.begin(), ids.end(), id); }
};

std::vector<std::int64_t> idsOf(SqliteStatement& statement)
{
    std::vector<std::int64_t> ids;
    while (statement.step())
        ids.push_back(statement.integer(0));
    return ids;
}

// The runs of three characters the index's tokenizer cuts the query into,
// each once. Characters are code points, so that no run splits a surrogate
// pair.
QStringList trigramsOf(const QString& query)
{
    const QList<uint> points = query.toUcs4();
    QStringList trigrams;
    for (qsizetype start = 0; start + trigram <= points.size(); ++start) {
        const QString run = QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData() + start), trigram);
        if (!trigrams.contains(run))
            trigrams << run;
    }
    return trigrams;
}

// A term of the index's query language matching one trigram: the text in
// double quotes, inner quotes doubled.
QString termOf(const QString& trigramText)
{
    QString quoted = trigramText;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Row ids of indexed messages matching the expression, ascending, at most
// `cap`.
std::vector<std::int64_t> indexedIds(SqliteConnection& connection, const QString& expression, std::int64_t cap)
{
    auto statement =
        connection.prepare("SELECT rowid FROM message_search WHERE message_search MATCH ?1 ORDER BY rowid LIMIT ?2");
    statement.bind(1, expression).bind(2, cap);
    return idsOf(statement);
}

// About how many indexed messages hold a trigram. Up to trigramCountCap
// they are counted; past it, the row id of the last one counted tells how
// densely they lie among the `messages` row ids.
class TrigramCounter {
public:
    TrigramCounter(SqliteConnection& connection, std::int64_t messages)
        : statement_(connection.prepare(
            "SELECT count(*), max(rowid) FROM (SELECT rowid FROM message_search WHERE message_search MATCH ?1"
            " ORDER BY rowid LIMIT ?2)")),
          messages_(messages)
    {
    }

    std::int64_t count(const QString& term)
    {
        statement_.reset();
        statement_.bind(1, term).bind(2, trigramCountCap);
        statement_.step();
        const std::int64_t counted = statement_.integer(0);
        if (counted < trigramCountCap)
            return counted;
        return std::max(trigramCountCap,
                        trigramCountCap * messages_ / std::max<std::int64_t>(statement_.integer(1), 1));
    }

private:
    SqliteStatement statement_;
    std::int64_t messages_;
};

// About how many messages there are, from the highest row id: reading it
// costs one step down the table, where counting would read every row.
std::int64_t messageCountOf(SqliteConnection& connection)
{
    return connection.queryInteger("SELECT max(rowid) FROM messages");
}

// What the index makes of a query: the expression asking for the messages
// holding its three rarest trigrams (every message holding the query holds
// them; the few that hold them apart are weeded out later), and about how
// many messages the rarest of them is in.
struct TrigramQuery {
    QString expression;
    std::int64_t rarestCount = 0;
};

TrigramQuery trigramQuery(SqliteConnection& connection, const QString& query, std::int64_t messages)
{
    TrigramCounter counter(connection, messages);
    std::vector<std::pair<std::int64_t, QString>> counted;
    for (const QString& run : trigramsOf(query)) {
        const QString term = termOf(run);
        counted.emplace_back(counter.count(term), term);
    }
    std::stable_sort(counted.begin(), counted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList terms;
    for (std::size_t i = 0; i < std::min(rarestAsked, counted.size()); ++i)
        terms << counted[i].second;
    return {terms.join(QStringLiteral(" AND ")), counted.front().first};
}

// The candidates whose index entries are up to date; the backlog is scanned
// instead.
std::vector<std::int64_t> currentCandidates(SqliteConnection& connection, const std::vector<std::int64_t>& candidates)
{
    auto statement = connection.prepare("SELECT message_rowid FROM message_search_backlog ORDER BY message_rowid");
    const auto backlog = idsOf(statement);
    std::vector<std::int64_t> current;
    std::set_difference(candidates.begin(), candidates.end(), backlog.begin(), backlog.end(),
                        std::back_inserter(current));
    return current;
}

bool newerFirst(const Hit& a, const Hit& b)
{
    if (a.sentAt.has_value() != b.sentAt.has_value())
        return a.sentAt.has_value();
    if (a.sentAt && *a.sentAt != *b.sentAt)
        return *a.sentAt > *b.sentAt;
    return a.rowid < b.rowid;
}

// The newest 50 of the hits, read whole. Hits may repeat.
std::vector<StoredMessage> messagesOf(SqliteConnection& connection, std::vector<Hit> hits)
{
    std::sort(hits.begin(), hits.end(), newerFirst);
    hits.erase(std::unique(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.rowid == b.rowid; }),
               hits.end());
    hits.resize(std::min<std::size_t>(hits.size(), resultLimit));
    auto statement = connection.prepare(rowWithIdSql.c_str());
    std::vector<StoredMessage> messages;
    messages.reserve(hits.size());
    for (const Hit& hit : hits) {
        statement.reset();
        statement.bind(1, hit.rowid);
        if (statement.step())
            messages.push_back(messageRow::read(statement).message);
    }
    return messages;
}

std::vector<StoredMessage> scanned(SqliteConnection& connection, const QString& accountId, const QString& query)
{
    return messagesOf(connection, matchingHits(connection, scanSql, accountId, query));
}

// Adds the index's up-to-date candidates that hold the query, either all of
// them or the newest found by going on with the walk, and what the backlog
// holds.
void addFromIndex(SqliteConnection& connection, const QString& accountId, const QString& query, SearchPath path,
                  const std::vector<std::int64_t>& candidates, NewestFirst& walk, std::vector<Hit>& found)
{
    const auto current = currentCandidates(connection, candidates);
    if (path == SearchPath::walk) {
        walk.collect(found, AmongIds{current}, wholeIndex);
    } else {
        auto matching = allMatching(connection, accountId, query, current);
        found.insert(found.end(), std::make_move_iterator(matching.begin()), std::make_move_iterator(matching.end()));
    }
    auto pending = matchingHits(connection, backlogScanSql, accountId, query);
    found.insert(found.end(), std::make_move_iterator(pending.begin()), std::make_move_iterator(pending.end()));
}

// Adds the answer from the index's candidates when that is expected to be
// cheaper than scanning; false when scanning is the better way after all.
bool addedFromIndex(SqliteConnection& connection, const QString& accountId, const QString& query,
                    const QString& expression, SearchFigures figures, NewestFirst& walk, std::vector<Hit>& found)
{
    const std::int64_t cap = std::max(4 * figures.hits, leastHitCap);
    const auto candidates = indexedIds(connection, expression, cap);
    figures.hits = static_cast<std::int64_t>(candidates.size());
    figures.hitsRead = true;
    const SearchPath path = cheapestPath(figures);
    if (figures.hits >= cap || path == SearchPath::scan)
        return false;
    addFromIndex(connection, accountId, query, path, candidates, walk, found);
    return true;
}

// The rarest trigram of the query tells about how many messages may hold it.
// When that is many, the newest messages are looked at first: that answers a
// query most messages hold, and tells better how often it occurs. Then the
// search either goes on scanning or turns to the index, whichever is expected
// to be cheaper.
std::vector<StoredMessage> plannedSearch(SqliteConnection& connection, const QString& accountId, const QString& query)
{
    const std::int64_t messages = messageCountOf(connection);
    const TrigramQuery trigrams = trigramQuery(connection, query, messages);
    NewestFirst walk(connection, accountId, query);
    std::vector<Hit> found;
    SearchFigures figures{.messages = messages, .backlog = backlogSize(connection), .hits = trigrams.rarestCount};
    if (cheapestPath(figures) == SearchPath::scan) {
        const bool more = walk.collect(found, anyMessage, probedRows);
        if (found.size() >= static_cast<std::size_t>(resultLimit) || !more)
            return messagesOf(connection, std::move(found));
        figures.hits = estimatedHits(static_cast<std::int64_t>(found.size()), probedRows, messages);
    }
    if (cheapestPath(figures) == SearchPath::scan
        || !addedFromIndex(connection, accountId, query, trigrams.expression, figures, walk, found))
        walk.collect(found, anyMessage, wholeIndex);
    return messagesOf(connection, std::move(found));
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
    if (path == SearchPath::scan || query.toUcs4().size() < trigram)
        return scanned(connection, accountId, query);
    if (path == SearchPath::planned)
        return plannedSearch(connection, accountId, query);
    const std::int64_t messages = messageCountOf(connection);
    const auto candidates = indexedIds(connection, trigramQuery(connection, query, messages).expression, wholeIndex);
    NewestFirst walk(connection, accountId, query);
    std::vector<Hit> found;
    addFromIndex(connection, accountId, query, path, candidates, walk, found);
    return messagesOf(connection, std::move(found));
}

int catchUp(SqliteConnection& connection, int limit)
{
    SqliteTransaction transaction(connection);
    auto pending = connection.prepare("SELECT message_rowid, never_indexed FROM message_search_backlog ORDER "
                                      "BY message_rowid LIMIT ?");
    pending.bind(1, std::int64_t{limit});
    auto unindex = connection.prepare("DELETE FROM message_search WHERE rowid = ?");
    auto index = connection.prepare("INSERT INTO message_search (rowid, from_address, from_display, subject, "
                                    "preview, plain_text)"
                                    " SELECT m.rowid, fold(m.from_address), fold(m.from_display), "
                                    "fold(m.subject), fold(m.preview),"
                                    " fold(b.plain_text) FROM messages m LEFT JOIN message_bodies b ON "
                                    "b.message_id = m.id WHERE m.rowid = ?");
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

void compactIndex(SqliteConnection& connection)
{
    connection.execute("INSERT INTO message_search (message_search) VALUES ('optimize')");
}

std::int64_t backlogSize(SqliteConnection& connection)
{
    return connection.queryInteger("SELECT count(*) FROM message_search_backlog");
}

}  // namespace fenro::messageSearch
