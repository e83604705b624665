/*
 * Wraps SQLite's C interface in owning types: the connection closes its handle, a statement
 * finalizes itself, and a transaction rolls back unless it was committed. A statement comes from
 * prepare, takes its bindings, is stepped row by row and read by column between steps. Statements
 * and transactions keep a reference to their connection and report failures through it, so the
 * connection object must outlive them. For an encrypted file, applyKey must come before the first
 * statement that touches the file.
 */
#include "core/db/sqlite_connection.h"

#include "core/db/database_error.h"

#include <sqlite3.h>

namespace fenro {
namespace {

// How long a statement waits for another process's write (fenro-cli, or the
// application beside it) to end before it fails as busy.
constexpr int busyTimeoutMs = 5000;

}  // namespace

SqliteConnection::SqliteConnection(const QString& path)
{
    const int code = sqlite3_open_v2(path.toUtf8().constData(), &db_,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (code != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and the error text lives in
        // it, so the text is copied before closing. The destructor does not run when a constructor
        // throws, so the handle has to be closed here.
        const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw DatabaseError(message, code);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busyTimeoutMs);
}

SqliteConnection::~SqliteConnection()
{
    sqlite3_close_v2(db_);
}

void SqliteConnection::fail(int code) const
{
    // sqlite3_errmsg describes the latest call on this handle, so fail must directly follow the
    // call that failed.
    throw DatabaseError(sqlite3_errmsg(db_), code);
}

void SqliteConnection::applyKey(const QString& key)
{
    if (key.isEmpty())
        throw DatabaseError("the database key is empty", SQLITE_MISUSE);
    const QByteArray bytes = key.toUtf8();
    if (const int code = sqlite3_key(db_, bytes.constData(), static_cast<int>(bytes.size())); code != SQLITE_OK)
        fail(code);
}

void SqliteConnection::execute(const char* sql)
{
    if (const int code = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); code != SQLITE_OK)
        fail(code);
}

SqliteStatement SqliteConnection::prepare(const char* sql)
{
    // Only the first statement in `sql` is compiled; anything after its semicolon is ignored.
    sqlite3_stmt* statement = nullptr;
    if (const int code = sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr); code != SQLITE_OK)
        fail(code);
    return SqliteStatement(*this, statement);
}

std::int64_t SqliteConnection::queryInteger(const char* sql)
{
    auto statement = prepare(sql);
    return statement.step() ? statement.integer(0) : 0;
}

std::int64_t SqliteConnection::changes() const
{
    return sqlite3_changes64(db_);
}

SqliteStatement::SqliteStatement(SqliteConnection& connection, sqlite3_stmt* statement)
    : connection_(connection), statement_(statement)
{
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(statement_);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : connection_(other.connection_), statement_(std::exchange(other.statement_, nullptr))
{
}

SqliteStatement& SqliteStatement::bind(int index, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, since `bytes` is gone when this returns. A null
    // QString is stored as empty text, not NULL; use bindNull or an empty optional for that.
    if (const int code = sqlite3_bind_text(statement_, index, bytes.constData(), static_cast<int>(bytes.size()),
                                           SQLITE_TRANSIENT);
        code != SQLITE_OK)
        connection_.fail(code);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const std::optional<QString>& text)
{
    return text ? bind(index, *text) : bindNull(index);
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value)
{
    if (const int code = sqlite3_bind_int64(statement_, index, value); code != SQLITE_OK)
        connection_.fail(code);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::optional<std::int64_t> value)
{
    return value ? bind(index, *value) : bindNull(index);
}

SqliteStatement& SqliteStatement::bind(int index, bool value)
{
    // The explicit 64-bit type picks the integer overload; passing the bool on would call this one
    // again.
    return bind(index, std::int64_t{value ? 1 : 0});
}

SqliteStatement& SqliteStatement::bindNull(int index)
{
    if (const int code = sqlite3_bind_null(statement_, index); code != SQLITE_OK)
        connection_.fail(code);
    return *this;
}

bool SqliteStatement::step()
{
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    connection_.fail(code);
}

void SqliteStatement::run()
{
    while (step()) {
    }
}

void SqliteStatement::reset()
{
    // sqlite3_reset repeats the error of the last step, which step has already raised, so its
    // result is not checked. It keeps the bindings, hence the separate clearing: a parameter not
    // bound again is NULL in the next run.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(statement_);
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

QString SqliteStatement::text(int column) const
{
    // The text is fetched before its length because fetching may convert the value to UTF-8, and
    // the byte count must be that of the converted form.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return QString::fromUtf8(bytes, sqlite3_column_bytes(statement_, column));
}

std::optional<QString> SqliteStatement::optionalText(int column) const
{
    return isNull(column) ? std::nullopt : std::optional<QString>(text(column));
}

std::int64_t SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(statement_, column);
}

std::optional<std::int64_t> SqliteStatement::optionalInteger(int column) const
{
    return isNull(column) ? std::nullopt : std::optional<std::int64_t>(integer(column));
}

SqliteTransaction::SqliteTransaction(SqliteConnection& connection) : connection_(connection)
{
    // Takes the write lock up front, so waiting for another writer happens here and not at the
    // first write, after reads were already made.
    connection_.execute("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction()
{
    // The result is ignored: a destructor must not throw, and some errors make SQLite roll back by
    // itself, after which ROLLBACK fails.
    if (open_)
        sqlite3_exec(connection_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteTransaction::commit()
{
    connection_.execute("COMMIT");
    // Reached only when COMMIT succeeded; after a failed one the destructor still rolls back.
    open_ = false;
}

}  // namespace fenro
