#pragma once

#include <QString>

#include <cstdint>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace fenro {

class SqliteStatement;

// One SQLite connection. It belongs to the database worker thread and is only
// used there. Every failure is raised as DatabaseError with SQLite's text.
class SqliteConnection {
public:
    // Opens (creating when missing) the file at `path`.
    explicit SqliteConnection(const QString& path);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Keys the connection for an encrypted file; the key text is passed as
    // bytes, never spliced into SQL.
    void applyKey(const QString& key);
    // Runs statements that take no parameters and return no rows.
    void execute(const char* sql);
    SqliteStatement prepare(const char* sql);
    // The single value of a query such as "PRAGMA user_version".
    std::int64_t queryInteger(const char* sql);

    std::int64_t changes() const;
    sqlite3* handle() const { return db_; }
    [[noreturn]] void fail(int code) const;

private:
    sqlite3* db_ = nullptr;
};

// A prepared statement. Parameters are bound by position, counted from 1.
class SqliteStatement {
public:
    SqliteStatement(SqliteConnection& connection, sqlite3_stmt* statement);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    SqliteStatement& operator=(SqliteStatement&&) = delete;

    SqliteStatement& bind(int index, const QString& text);
    SqliteStatement& bind(int index, const std::optional<QString>& text);
    SqliteStatement& bind(int index, std::int64_t value);
    SqliteStatement& bind(int index, std::optional<std::int64_t> value);
    SqliteStatement& bind(int index, bool value);
    SqliteStatement& bindNull(int index);

    // Advances to the next row; false when the statement is done.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    // Clears the bindings and rewinds, so the statement can run again.
    void reset();

    int columnCount() const;
    bool isNull(int column) const;
    QString text(int column) const;
    std::optional<QString> optionalText(int column) const;
    std::int64_t integer(int column) const;
    std::optional<std::int64_t> optionalInteger(int column) const;

private:
    SqliteConnection& connection_;
    sqlite3_stmt* statement_;
};

// BEGIN IMMEDIATE on construction; rolled back on destruction unless committed.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteConnection& connection);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    void commit();

private:
    SqliteConnection& connection_;
    bool open_ = true;
};

}  // namespace fenro
