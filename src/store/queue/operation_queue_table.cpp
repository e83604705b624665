/*
 * Keeps the queue of server changes in SQLite and turns its rows into operations and back. queue
 * reads a message's pending rows, lets operationMerge decide, then deletes and inserts
 * accordingly; recordFailure and retry move a row between pending and abandoned. queue and
 * recordFailure run several statements and open no transaction here, so the caller's must cover
 * them if they are to stand or fall together.
 */
#include "store/queue/operation_queue_table.h"

#include "core/db/sqlite_connection.h"
#include "store/queue/operation_merge.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace fenro::operationQueueTable {
namespace {

// readAll picks columns by position, so their order here must match its indices 0 to 5. The
// trailing space separates the WHERE clause the callers append.
const char* const selectColumns =
    "SELECT id, account_id, op_type, target, payload_json, attempts FROM pending_operations ";

QString payloadJson(const QVariantMap& payload)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(payload)).toJson(QJsonDocument::Compact));
}

QVariantMap payloadOf(const QString& json)
{
    // Text that is not a JSON object gives an empty map instead of an error.
    return QJsonDocument::fromJson(json.toUtf8()).object().toVariantMap();
}

OperationType typeOf(const QString& name)
{
    const auto type = enumFromName(operationTypeNames, name);
    // Throwing makes the whole read fail, so a row with an unknown name is not silently skipped.
    if (!type)
        throw std::runtime_error("unknown operation type in the queue");
    return *type;
}

std::vector<PendingOperation> readAll(SqliteStatement& statement)
{
    std::vector<PendingOperation> operations;
    while (statement.step()) {
        operations.push_back(PendingOperation{
            .id = statement.text(0),
            .accountId = statement.text(1),
            .type = typeOf(statement.text(2)),
            .target = statement.text(3),
            .payload = payloadOf(statement.text(4)),
            .attempts = static_cast<int>(statement.integer(5)),
        });
    }
    return operations;
}

std::vector<PendingOperation> pendingForMessage(SqliteConnection& connection, const QString& accountId,
                                                const QString& target)
{
    // Rowid order gives merge the oldest first, which it needs to find the last queued move.
    // Abandoned rows are left out, so a new operation neither replaces them nor counts as their
    // repeat.
    auto statement = connection.prepare(
        (std::string(selectColumns) + "WHERE account_id = ? AND target = ? AND status = ? ORDER BY rowid").c_str());
    statement.bind(1, accountId).bind(2, target).bind(3, pendingStatus);
    return readAll(statement);
}

void insert(SqliteConnection& connection, const PendingOperation& operation)
{
    connection
        .prepare(
            "INSERT INTO pending_operations (id, account_id, op_type, target, payload_json, attempts, status) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)")
        .bind(1, operation.id)
        .bind(2, operation.accountId)
        .bind(3, enumName(operationTypeNames, operation.type))
        .bind(4, operation.target)
        .bind(5, payloadJson(operation.payload))
        .bind(6, std::int64_t{operation.attempts})
        .bind(7, pendingStatus)
        .run();
}

}  // namespace

void queue(SqliteConnection& connection, const PendingOperation& operation)
{
    // With a star queued under id "a", an incoming unstar drops "a" and is appended at the end; a
    // second star changes nothing.
    const auto edit =
        operationMerge::merge(pendingForMessage(connection, operation.accountId, operation.target), operation);
    for (const QString& dropped : edit.dropped)
        remove(connection, operation.accountId, dropped);
    if (edit.appended)
        insert(connection, *edit.appended);
}

std::vector<PendingOperation> operationsOf(SqliteConnection& connection, const QString& accountId,
                                           const QString& status)
{
    auto statement =
        connection.prepare((std::string(selectColumns) + "WHERE account_id = ? AND status = ? ORDER BY rowid").c_str());
    statement.bind(1, accountId).bind(2, status);
    return readAll(statement);
}

bool hasPending(SqliteConnection& connection, const QString& accountId, const QString& target)
{
    auto statement = connection.prepare(
        "SELECT 1 FROM pending_operations WHERE account_id = ? AND target = ? AND status = ? LIMIT 1");
    statement.bind(1, accountId).bind(2, target).bind(3, pendingStatus);
    return statement.step();
}

void remove(SqliteConnection& connection, const QString& accountId, const QString& operationId)
{
    // Deletes the row whatever its status; an id that is not there is no error.
    connection.prepare("DELETE FROM pending_operations WHERE account_id = ? AND id = ?")
        .bind(1, accountId)
        .bind(2, operationId)
        .run();
}

std::optional<PendingOperation> recordFailure(SqliteConnection& connection, const QString& accountId,
                                              const QString& operationId, int maxAttempts)
{
    // SQLite computes both attempts + 1 from the value before the update. With maxAttempts 5, a
    // row at 3 goes to 4 and stays pending, while a row at 4 goes to 5 and becomes abandoned.
    connection
        .prepare(
            "UPDATE pending_operations SET attempts = attempts + 1, "
            "status = CASE WHEN attempts + 1 >= ? THEN ? ELSE status END "
            "WHERE account_id = ? AND id = ? AND status = ?")
        .bind(1, std::int64_t{maxAttempts})
        .bind(2, abandonedStatus)
        .bind(3, accountId)
        .bind(4, operationId)
        .bind(5, pendingStatus)
        .run();
    // Read before another write can replace the count. Zero means the row is missing or already
    // abandoned.
    if (connection.changes() == 0)
        return std::nullopt;
    // The status is not filtered here, because the row may just have become abandoned and must
    // still be returned.
    auto statement = connection.prepare((std::string(selectColumns) + "WHERE account_id = ? AND id = ?").c_str());
    statement.bind(1, accountId).bind(2, operationId);
    auto counted = readAll(statement);
    return counted.empty() ? std::nullopt : std::optional<PendingOperation>(counted.front());
}

void retry(SqliteConnection& connection, const QString& accountId, const QString& operationId)
{
    // Updating in place keeps the rowid, and with it the place in the queue. The status test
    // leaves a pending row's failure count untouched.
    connection
        .prepare(
            "UPDATE pending_operations SET attempts = 0, status = ? WHERE account_id = ? AND id = ? AND status = ?")
        .bind(1, pendingStatus)
        .bind(2, accountId)
        .bind(3, operationId)
        .bind(4, abandonedStatus)
        .run();
}

}  // namespace fenro::operationQueueTable
