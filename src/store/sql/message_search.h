#pragma once

#include "store/sql/search_plan.h"
#include "store/contracts/mailbox_store.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace fenro {

class SqliteConnection;

// Local search in the database: the messages of one account matching a
// query (see search_match.h), newest first. The ways of search_plan.h answer
// it with the same result; a planned search picks the cheapest for the query.
namespace messageSearch {

// What a search found, and the way it took (never `planned`).
struct SearchAnswer {
    std::vector<FoundMessage> found;
    SearchPath path = SearchPath::scan;
};

// Runs a search for at most `limit` messages.
SearchAnswer search(SqliteConnection& connection, const QString& accountId, const MessageQuery& query, int limit,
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
