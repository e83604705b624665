#pragma once

#include "store/queue/pending_operation.h"

#include <QString>

#include <optional>
#include <vector>

namespace fenro::operationMerge {

// How the queue of one message changes when a new operation joins it.
struct QueueEdit {
    // Queued operations that the new one makes unnecessary.
    std::vector<QString> dropped{};
    // The operation to append; none when the queue already has its effect.
    std::optional<PendingOperation> appended{};
};

// Merges `incoming` into the operations already queued for its message
// (same account and remote id, oldest first). Operations merge only where
// replaying the merged queue leaves the server as replaying both in order
// would: a flag change replaces the queued change of the same flag, and a move repeats nothing only when it equals the
// message's last queued move. Moves otherwise keep their order.
QueueEdit merge(const std::vector<PendingOperation>& queuedForMessage, PendingOperation incoming);

}  // namespace fenro::operationMerge
