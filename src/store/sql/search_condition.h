#pragma once

#include "store/search/search_query.h"

#include <QString>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace fenro {

class SqliteStatement;

namespace messageSearch {

// A condition on `messages m` with the values it compares against. The
// condition's own parameters are numbered from ?3 on: a statement using it
// keeps ?1 for the account and ?2 for its own use.
struct SqlCondition {
    std::string sql;
    std::vector<std::variant<QString, std::int64_t>> values;

    void bindTo(SqliteStatement& statement) const;
};

// Everything a found message must meet: the scope and every clause.
SqlCondition matchingCondition(const MessageQuery& query);

// The part of the scope the date indexes alone can tell, for walking them
// newest first: every message the scope holds meets it.
SqlCondition walkedScope(SearchScope scope);

}  // namespace messageSearch
}  // namespace fenro
