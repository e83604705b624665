#pragma once

#include "features/mail/data/search_plan.h"
#include "features/mail/domain/stored_message.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace fenro {

class SqliteConnection;

// Local search in the database: accepted messages of one account whose
// folded sender, subject, preview or body text contains the query, newest
// first, at most 50. The ways of search_plan.h answer it with the same result;
// a planned search picks the cheapest for the query.
namespace messageSearch {

// The query as searched: trimmed and folded; "%" and "_" become spaces, then
// it is trimmed again. Empty means there is nothing to search for.
QString normalizedQuery(const QString& query);

// Runs a search for an already normalised, non-empty query.
std::vector<StoredMessage> search(SqliteConnection& connection, const QString& accountId, const QString& query,
                                  SearchPath path = SearchPath::planned);

// Indexes up to `limit` messages of the backlog in one transaction and
// returns how many it took.
int catchUp(SqliteConnection& connection, int limit);

// Merges the index's segments into one.
void compactIndex(SqliteConnection& connection);

// Messages still waiting for the index.
std::int64_t backlogSize(SqliteConnection& connection);

}  // namespace messageSearch
}  // namespace fenro
