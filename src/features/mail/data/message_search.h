#pragma once

#include "features/mail/domain/stored_message.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace fenro {

class SqliteConnection;

// Local search in the database: accepted messages of one account whose
// folded sender, subject, preview or body text contains the query, newest
// first, at most 50. Two ways answer it with the same result: a newest-first
// scan that stops at the 50th hit, and the trigram index (plus a scan of the
// messages the index has not caught up with yet).
namespace messageSearch {

enum class SearchPath { planned, scan, index };

inline constexpr int resultLimit = 50;

// The query as searched: trimmed and folded; "%" and "_" become spaces, then
// it is trimmed again. Empty means there is nothing to search for.
QString normalizedQuery(const QString& query);

// The way to answer a normalised query. `indexedHits` is how many indexed
// messages hold the query (counted by the index itself, which may stop once
// the scan is sure to win) and `messageCount` about how many messages there
// are. Many hits: the newest-first scan, which then stops early. Few: the
// index. Queries shorter than a trigram can only be scanned.
SearchPath choosePath(qsizetype queryLength, std::int64_t indexedHits, std::int64_t messageCount);

// Runs a search for an already normalised, non-empty query.
std::vector<StoredMessage> search(SqliteConnection& connection, const QString& accountId, const QString& query,
                                  SearchPath path = SearchPath::planned);

// Indexes up to `limit` messages of the backlog in one transaction and
// returns how many it took.
int catchUp(SqliteConnection& connection, int limit);

// Messages still waiting for the index.
std::int64_t backlogSize(SqliteConnection& connection);

}  // namespace messageSearch
}  // namespace fenro
