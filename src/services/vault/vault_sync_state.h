#pragma once

#include <QString>

#include <optional>

namespace fenro {

// What the vault card shows: whether sync is on here, whether an operation
// runs, and the last failure.
struct VaultSyncState {
    bool enabled = false;
    bool busy = false;
    std::optional<QString> error{};

    // Keeps `busy` and `enabled` unless given; always replaces `error`, so a
    // copy without an error clears it.
    VaultSyncState copyWith(std::optional<bool> newBusy, std::optional<bool> newEnabled,
                            std::optional<QString> newError = std::nullopt) const
    {
        return {.enabled = newEnabled.value_or(enabled), .busy = newBusy.value_or(busy), .error = std::move(newError)};
    }

    bool operator==(const VaultSyncState&) const = default;
};

}  // namespace fenro
