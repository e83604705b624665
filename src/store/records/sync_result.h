#pragma once

#include "store/records/sync_cursor_data.h"
#include "parsers/mail_message.h"

#include <QString>

#include <optional>
#include <vector>

namespace fenro {

// A state change the server reports for a message that needs no refetch.
struct ServerStateChange {
    QString remoteId{};
    ServerMessageState state{};

    bool operator==(const ServerStateChange&) const = default;
};

// How much of the account's mail is stored locally, as far as the provider
// can tell.
struct SyncProgress {
    qint64 stored = 0;
    qint64 total = 0;

    bool operator==(const SyncProgress&) const = default;
};

// The outcome of one synchronisation step of an account.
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
    // Read, star or folder changes of stored messages.
    std::vector<ServerStateChange> stateChanges{};
    // Older mail is left to fetch: the caller runs another step from
    // `cursor` when nothing more urgent waits.
    bool hasMore = false;
    std::optional<SyncProgress> progress{};

    bool operator==(const SyncResult&) const = default;
};

}  // namespace fenro
