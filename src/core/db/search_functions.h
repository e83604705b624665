#pragma once

namespace fenro {

class SqliteConnection;

// Registers the SQL functions of local search on a connection:
// fold(text) lower-cases like foldCase; NULL stays NULL.
// contains_folded(needle, text...) is 1 when the folded form of any text
// contains `needle` (already folded), else 0; NULL texts count as empty.
void registerSearchFunctions(SqliteConnection& connection);

}  // namespace fenro
