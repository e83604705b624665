#pragma once

#include "store/records/stored_message.h"

#include <vector>

// The "newest first" orders the mail core uses. They differ only in where a
// message without a date lands, and callers rely on each exactly.
namespace fenro::messageOrder {

// Milliseconds since the epoch; a missing date counts as 1 January of year 0,
// so it sorts after every real date.
qint64 yearZeroKey(const StoredMessage& message);

// Milliseconds since the epoch; a missing date counts as 0.
qint64 epochKey(const StoredMessage& message);

// Newest first, a missing date taken as year 0. Stable.
void newestFirst(std::vector<StoredMessage>& messages);

// Newest first, a missing date taken as the epoch. Stable.
void newestFirstByEpoch(std::vector<StoredMessage>& messages);

// Oldest first, a missing date taken as year 0. Stable.
void oldestFirst(std::vector<StoredMessage>& messages);

}  // namespace fenro::messageOrder
