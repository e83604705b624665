#pragma once

#include "store/queue/pending_operation.h"

#include <QString>

#include <optional>
#include <vector>

namespace fenro {

class SqliteConnection;

// The queue of server changes in the `pending_operations` table. Rows are
// keyed by account and target (the message's remote id) and kept in the
// order they were queued (their rowid); `status` is "pending" or "abandoned".
// Writes that belong with others run in the caller's transaction.
namespace operationQueueTable {

// Queues the operation, merged with the message's pending rows.
void queue(SqliteConnection& connection, const PendingOperation& operation);
// The account's operations with `status`, in queueing order.
std::vector<PendingOperation> operationsOf(SqliteConnection& connection, const QString& accountId,
                                           const QString& status);
bool hasPending(SqliteConnection& connection, const QString& accountId, const QString& target);
void remove(SqliteConnection& connection, const QString& accountId, const QString& operationId);
// Counts a failure of a pending row; it becomes abandoned at `maxAttempts`.
std::optional<PendingOperation> recordFailure(SqliteConnection& connection, const QString& accountId,
                                              const QString& operationId, int maxAttempts);
// Makes an abandoned row pending again with no failures counted.
void retry(SqliteConnection& connection, const QString& accountId, const QString& operationId);

inline const QString pendingStatus = QStringLiteral("pending");
inline const QString abandonedStatus = QStringLiteral("abandoned");

}  // namespace operationQueueTable
}  // namespace fenro
