/*
 * Wraps an SQLite connection and its prepared statements, turning error codes into exceptions. A
 * Statement is prepared, bound, stepped and read, and must be destroyed before its Database.
 */
#include "database.h"

#include <stdexcept>

namespace fenro::platform_server {

namespace {

[[noreturn]] void fail(sqlite3* database, const char* what)
{
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(database));
}

}  // namespace

Database::Database(const std::string& path)
{
    // FULLMUTEX makes SQLite serialise calls, so threads can share the connection.
    if (sqlite3_open_v2(path.c_str(), &handle_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr)
        != SQLITE_OK) {
        // A failed open may still leave a handle. Its message must be read before closing, and
        // closing is needed here because the destructor does not run when the constructor throws.
        const std::string message = handle_ ? sqlite3_errmsg(handle_) : "out of memory";
        sqlite3_close(handle_);
        throw std::runtime_error("Cannot open the database " + path + ": " + message);
    }
    // Waits up to 5 seconds for another connection's lock before failing.
    sqlite3_busy_timeout(handle_, 5000);
    // SQLite keeps foreign key enforcement per connection, so it is set at each open.
    execute("PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON;");
}

Database::~Database()
{
    sqlite3_close(handle_);
}

void Database::execute(const char* sql)
{
    if (sqlite3_exec(handle_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(handle_, "SQL failed");
}

Statement::Statement(const Database& database, const char* sql)
    : database_(database.handle())
{
    if (sqlite3_prepare_v2(database_, sql, -1, &statement_, nullptr) != SQLITE_OK)
        fail(database_, "SQL prepare failed");
}

Statement::~Statement()
{
    sqlite3_finalize(statement_);
}

Statement& Statement::bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary may be passed. Parameter indexes
    // start at 1, columns at 0.
    if (sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(database_, "SQL bind failed");
    return *this;
}

Statement& Statement::bind(int index, std::int64_t number)
{
    if (sqlite3_bind_int64(statement_, index, number) != SQLITE_OK)
        fail(database_, "SQL bind failed");
    return *this;
}

bool Statement::step()
{
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW)
        return true;
    if (result != SQLITE_DONE)
        fail(database_, "SQL step failed");
    return false;
}

void Statement::run()
{
    while (step()) {
    }
}

std::string Statement::text(int column) const
{
    const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    // The byte count is read after the text and keeps embedded zero bytes. NULL becomes an empty
    // string; isNull tells them apart.
    return value ? std::string(value, static_cast<size_t>(sqlite3_column_bytes(statement_, column))) : std::string();
}

std::int64_t Statement::integer(int column) const
{
    return sqlite3_column_int64(statement_, column);
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

}  // namespace fenro::platform_server
