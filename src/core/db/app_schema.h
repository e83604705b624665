#pragma once

namespace fenro {

class SqliteConnection;

namespace appSchema {

// The version this build writes, kept in SQLite's user_version.
inline constexpr int schemaVersion = 2;

// Brings the file to the current version: a new file gets every table, a
// version 1 file gains messages.rfc_message_id. Also makes sure the query
// indexes and the search index exist. A file of an unknown version is left
// untouched and raises DatabaseError.
void migrate(SqliteConnection& connection);

}  // namespace appSchema
}  // namespace fenro
