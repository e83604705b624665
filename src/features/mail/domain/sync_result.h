#pragma once

#include "features/mail/domain/sync_cursor_data.h"

#include <QString>

#include <vector>

namespace fenro {

// The outcome of one synchronisation step of an account's INBOX.
struct SyncResult {
    // The position to store and to pass to the next step.
    SyncCursorData cursor{};
    // New or changed messages: the caller fetches and stores each.
    std::vector<QString> changedIds{};
    // Messages gone from the server: the caller removes them locally.
    std::vector<QString> removedIds{};
    // The server cannot continue from the old cursor: the caller clears every
    // stored message of the account before storing `cursor`. Both id lists
    // are then empty.
    bool reset = false;

    bool operator==(const SyncResult&) const = default;
};

}  // namespace fenro
