#include "store/sql/message_search.h"

#include "core/db/sqlite_connection.h"
#include "core/text_folding.h"
#include "store/sql/message_row.h"
#include "store/sql/search_condition.h"

#include <QHash>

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

// The index is asked for the messages holding the rarest trigram of each
// text the query needs, and the rarest others up to this many trigrams in
// all; those candidates are checked against the whole query.
constexpr std::size_t rarestAsked = 3;

// How many messages hold a trigram is counted no further than this, and
// estimated beyond. A trigram below it is rare: its count bounds the hits.
constexpr std::int64_t trigramCountCap = 256;

const std::string newestFirst = " ORDER BY m.sent_at DESC, m.rowid";

// A search first finds its hits by row id and date; only those it answers
// with are read whole.
const std::string hitColumns = "SELECT m.rowid, m.sent_at";

const std::string ofAccount = " m.account_id = ?1 ";

// The query as the statements of one search use it.
struct Plan {
    SqlCondition matching;  // what a hit meets
    SqlCondition walked;    // what the date index walked for it holds
    std::int64_t limit = resultLimit;

    std::string scanSql() const
    {
        return hitColumns + " FROM messages m WHERE" + ofAccount + "AND " + matching.sql + newestFirst + " LIMIT "
             + std::to_string(limit);
    }

    // CROSS JOIN keeps the backlog as the outer loop, so only its rows are read.
    std::string backlogScanSql() const
    {
        return hitColumns + " FROM message_search_backlog s CROSS JOIN messages m ON m.rowid = s.message_rowid WHERE"
             + ofAccount + "AND " + matching.sql + newestFirst + " LIMIT " + std::to_string(limit);
    }

    // A candidate of the index, when it holds the query.
    std::string candidateSql() const
    {
        return hitColumns + " FROM messages m WHERE m.rowid = ?2 AND" + ofAccount + "AND " + matching.sql;
    }

    // Walks a date index alone: the row id is part of each of its entries.
    std::string newestIdsSql() const
    {
        return "SELECT m.rowid FROM messages m WHERE" + ofAccount + "AND " + walked.sql + newestFirst;
    }
};

const std::string rowWithIdSql =
    std::string("SELECT ") + messageRow::columns + ", m.mailbox_id FROM messages m WHERE m.rowid = ?";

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
                              const Plan& plan)
{
    auto statement = connection.prepare(sql.c_str());
    statement.bind(1, accountId);
    plan.matching.bindTo(statement);
    return hitsOf(statement);
}

// Reads candidates of the index that hold the query.
class CandidateCheck {
public:
    CandidateCheck(SqliteConnection& connection, const QString& accountId, const Plan& plan)
        : statement_(connection.prepare(plan.candidateSql().c_str())), accountId_(accountId), plan_(plan)
    {
    }

    std::optional<Hit> matching(std::int64_t id)
    {
        statement_.reset();
        statement_.bind(1, accountId_).bind(2, id);
        plan_.matching.bindTo(statement_);
        return statement_.step() ? std::optional(hitOf(statement_)) : std::nullopt;
    }

private:
    SqliteStatement statement_;
    QString accountId_;
    const Plan& plan_;
};

// Every candidate that holds the query.
std::vector<Hit> allMatching(SqliteConnection& connection, const QString& accountId, const Plan& plan,
                             const std::vector<std::int64_t>& candidates)
{
    CandidateCheck check(connection, accountId, plan);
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
    NewestFirst(SqliteConnection& connection, const QString& accountId, const Plan& plan)
        : walk_(connection.prepare(plan.newestIdsSql().c_str())), check_(connection, accountId, plan),
          limit_(static_cast<std::size_t>(plan.limit))
    {
        walk_.bind(1, accountId);
        plan.walked.bindTo(walk_);
    }

    // Looks at up to `budget` more messages, adding those `wanted` accepts
    // that hold the query to `found` until it holds as many as asked for.
    // False once every message has been looked at.
    template <typename Wanted>
    bool collect(std::vector<Hit>& found, const Wanted& wanted, std::int64_t budget)
    {
        for (std::int64_t looked = 0; looked < budget && found.size() < limit_; ++looked) {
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
    std::size_t limit_;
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
// holding its chosen trigrams (every message holding the query holds them;
// the few that hold them apart are weeded out later), and about how many
// messages the rarest of them is in.
struct TrigramQuery {
    QString expression;
    std::int64_t rarestCount = 0;
};

// A trigram of the query and about how many messages hold it.
struct CountedTrigram {
    std::int64_t count = 0;
    QString term;
};

using CountedTexts = std::vector<std::vector<CountedTrigram>>;

// Counts the trigrams of each text, rarest first; a trigram that several
// texts share is counted once.
CountedTexts countedTrigrams(SqliteConnection& connection, const std::vector<QStringList>& texts,
                             std::int64_t messages)
{
    TrigramCounter counter(connection, messages);
    QHash<QString, std::int64_t> counts;
    CountedTexts counted;
    for (const QStringList& runs : texts) {
        std::vector<CountedTrigram> text;
        for (const QString& run : runs) {
            const QString term = termOf(run);
            if (!counts.contains(term))
                counts.insert(term, counter.count(term));
            text.push_back({counts.value(term), term});
        }
        std::stable_sort(text.begin(), text.end(), [](const auto& a, const auto& b) { return a.count < b.count; });
        counted.push_back(std::move(text));
    }
    return counted;
}

// Words that are common apart may be rare together, so each text gives its
// rarest trigram: the index then intersects the texts' messages instead of
// narrowing by one text alone.
TrigramQuery trigramQuery(SqliteConnection& connection, const std::vector<QStringList>& texts, std::int64_t messages)
{
    const CountedTexts counted = countedTrigrams(connection, texts, messages);
    std::vector<CountedTrigram> chosen;
    std::vector<CountedTrigram> others;
    for (const auto& text : counted) {
        chosen.push_back(text.front());
        others.insert(others.end(), std::next(text.begin()), text.end());
    }
    std::stable_sort(others.begin(), others.end(), [](const auto& a, const auto& b) { return a.count < b.count; });
    for (const CountedTrigram& other : others) {
        if (chosen.size() >= rarestAsked)
            break;
        chosen.push_back(other);
    }
    QStringList terms;
    std::int64_t rarest = std::numeric_limits<std::int64_t>::max();
    for (const CountedTrigram& trigramCount : chosen) {
        if (!terms.contains(trigramCount.term))
            terms << trigramCount.term;
        rarest = std::min(rarest, trigramCount.count);
    }
    return {terms.join(QStringLiteral(" AND ")), rarest};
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

// The newest of the hits, as many as asked for, read whole. Hits may repeat.
std::vector<FoundMessage> messagesOf(SqliteConnection& connection, const Plan& plan, std::vector<Hit> hits)
{
    std::sort(hits.begin(), hits.end(), newerFirst);
    hits.erase(std::unique(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.rowid == b.rowid; }),
               hits.end());
    hits.resize(std::min<std::size_t>(hits.size(), static_cast<std::size_t>(plan.limit)));
    auto statement = connection.prepare(rowWithIdSql.c_str());
    std::vector<FoundMessage> messages;
    messages.reserve(hits.size());
    for (const Hit& hit : hits) {
        statement.reset();
        statement.bind(1, hit.rowid);
        if (statement.step())
            messages.push_back(
                {.message = messageRow::read(statement).message, .folder = statement.text(messageRow::columnCount)});
    }
    return messages;
}

std::vector<FoundMessage> scanned(SqliteConnection& connection, const QString& accountId, const Plan& plan)
{
    return messagesOf(connection, plan, matchingHits(connection, plan.scanSql(), accountId, plan));
}

// Adds the index's up-to-date candidates that hold the query, either all of
// them or the newest found by going on with the walk, and what the backlog
// holds.
void addFromIndex(SqliteConnection& connection, const QString& accountId, const Plan& plan, SearchPath path,
                  const std::vector<std::int64_t>& candidates, NewestFirst& walk, std::vector<Hit>& found)
{
    const auto current = currentCandidates(connection, candidates);
    if (path == SearchPath::walk) {
        walk.collect(found, AmongIds{current}, wholeIndex);
    } else {
        auto matching = allMatching(connection, accountId, plan, current);
        found.insert(found.end(), std::make_move_iterator(matching.begin()), std::make_move_iterator(matching.end()));
    }
    auto pending = matchingHits(connection, plan.backlogScanSql(), accountId, plan);
    found.insert(found.end(), std::make_move_iterator(pending.begin()), std::make_move_iterator(pending.end()));
}

// Adds the answer from the index's candidates when, once they are counted,
// that is still expected to be cheaper than scanning. However many they
// are, the work stays bounded by them: the walk stops at the last hit
// wanted, and reading a candidate's id costs little beside checking it.
// Answers with the way it took, or none when scanning is the better way after all.
std::optional<SearchPath> addedFromIndex(SqliteConnection& connection, const QString& accountId, const Plan& plan,
                                         const QString& expression, SearchFigures figures, NewestFirst& walk,
                                         std::vector<Hit>& found)
{
    const auto candidates = indexedIds(connection, expression, wholeIndex);
    figures.candidates = static_cast<std::int64_t>(candidates.size());
    figures.hits = std::min(figures.hits, figures.candidates);
    figures.candidatesRead = true;
    const SearchPath path = cheapestPath(figures);
    if (path == SearchPath::scan)
        return std::nullopt;
    addFromIndex(connection, accountId, plan, path, candidates, walk, found);
    return path;
}

// The rarest trigram of the query tells about how many messages may hold it.
// When that is many, the newest messages are looked at first: that answers a
// query most messages hold, and tells better how often it occurs. Then the
// search either goes on scanning or turns to the index, whichever is expected
// to be cheaper.
SearchAnswer plannedSearch(SqliteConnection& connection, const QString& accountId, const Plan& plan,
                           const std::vector<QStringList>& texts)
{
    const std::int64_t messages = messageCountOf(connection);
    const TrigramQuery trigrams = trigramQuery(connection, texts, messages);
    NewestFirst walk(connection, accountId, plan);
    std::vector<Hit> found;
    SearchFigures figures{.messages = messages,
                          .backlog = backlogSize(connection),
                          .hits = trigrams.rarestCount,
                          .candidates = trigrams.rarestCount,
                          .wanted = plan.limit};
    if (cheapestPath(figures) == SearchPath::scan) {
        const bool more = walk.collect(found, anyMessage, probedRows);
        if (found.size() >= static_cast<std::size_t>(plan.limit) || !more)
            return {messagesOf(connection, plan, std::move(found)), SearchPath::scan};
        figures.hits = std::min(figures.hits,
                                estimatedHits(static_cast<std::int64_t>(found.size()), probedRows, messages));
    }
    std::optional<SearchPath> taken;
    if (cheapestPath(figures) != SearchPath::scan)
        taken = addedFromIndex(connection, accountId, plan, trigrams.expression, figures, walk, found);
    if (!taken)
        walk.collect(found, anyMessage, wholeIndex);
    return {messagesOf(connection, plan, std::move(found)), taken.value_or(SearchPath::scan)};
}

// The runs of three characters of each text every hit must hold; the index
// looks only for those. Texts of excluded terms, of OR and of attachment
// names are checked on the candidates instead, as are texts too short to
// hold a run.
std::vector<QStringList> requiredTrigrams(const MessageQuery& query)
{
    std::vector<QStringList> texts;
    for (const SearchClause& clause : query.clauses) {
        if (clause.anyOf.size() != 1)
            continue;
        const SearchTerm& term = clause.anyOf.front();
        const bool indexed = term.kind == SearchTermKind::words || term.kind == SearchTermKind::from
                          || term.kind == SearchTermKind::subject || term.kind == SearchTermKind::to
                          || term.kind == SearchTermKind::cc;
        const QStringList runs = trigramsOf(term.text);
        if (indexed && !term.excluded && !runs.isEmpty())
            texts.push_back(runs);
    }
    return texts;
}

}  // namespace

SearchAnswer search(SqliteConnection& connection, const QString& accountId, const MessageQuery& query, int limit,
                    SearchPath path)
{
    const Plan plan{.matching = matchingCondition(query), .walked = walkedScope(query.scope), .limit = limit};
    const std::vector<QStringList> texts = requiredTrigrams(query);
    if (limit <= 0)
        return {};
    if (path == SearchPath::scan || texts.empty())
        return {scanned(connection, accountId, plan), SearchPath::scan};
    if (path == SearchPath::planned)
        return plannedSearch(connection, accountId, plan, texts);
    const std::int64_t messages = messageCountOf(connection);
    const auto candidates = indexedIds(connection, trigramQuery(connection, texts, messages).expression, wholeIndex);
    NewestFirst walk(connection, accountId, plan);
    std::vector<Hit> found;
    addFromIndex(connection, accountId, plan, path, candidates, walk, found);
    return {messagesOf(connection, plan, std::move(found)), path};
}

int catchUp(SqliteConnection& connection, int limit)
{
    SqliteTransaction transaction(connection);
    auto pending = connection.prepare("SELECT message_rowid, never_indexed FROM message_search_backlog ORDER "
                                      "BY message_rowid LIMIT ?");
    pending.bind(1, std::int64_t{limit});
    auto unindex = connection.prepare("DELETE FROM message_search WHERE rowid = ?");
    auto index = connection.prepare("INSERT INTO message_search (rowid, from_address, from_display, subject, "
                                    "preview, plain_text, to_addresses, cc_addresses)"
                                    " SELECT m.rowid, fold(m.from_address), fold(m.from_display), "
                                    "fold(m.subject), fold(m.preview), fold(b.plain_text), "
                                    "fold(m.to_addresses), fold(m.cc_addresses)"
                                    " FROM messages m LEFT JOIN message_bodies b ON "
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
