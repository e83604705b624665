#pragma once

#include "store/records/stored_message.h"

namespace fenro {

// One conversation row: its newest message, its size and whether any of it is unread.
struct ThreadSummary {
    StoredMessage latest{};
    int count = 0;
    bool hasUnread = false;

    bool operator==(const ThreadSummary&) const = default;
};

}  // namespace fenro
