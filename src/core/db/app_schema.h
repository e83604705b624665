#pragma once

namespace fenro {

class SqliteConnection;

namespace appSchema {

// The version this build writes, kept in SQLite's user_version.
inline constexpr int schemaVersion = 8;

// Brings the file to the current version, in one transaction: a new file gets
// every table, a version 1 file gains messages.rfc_message_id, and a file
// before version 3 gains the snooze table, with the snoozes that were kept in
// the accounts' settings moved into it; accounts of a file before version 7
// count as connected when they were registered. Also makes sure the query
// indexes and the search index exist. A file of an unknown version is left
// untouched and raises DatabaseError.
void migrate(SqliteConnection& connection);

}  // namespace appSchema
}  // namespace fenro
