/*
 * Holds the vault as an optional snapshot: empty means that no vault exists, and createVault() and
 * deleteVault() switch between the two states. Calls are recorded before any check, so refused
 * ones appear in `calls` too.
 */
#pragma once

#include "services/vault/vault_api.h"

#include <QStringList>

#include <stdexcept>

namespace fenro::test {

// A server vault in memory that records every call as "method id". Like the
// platform, it refuses to create a vault over an existing one.
class FakeVaultApi final : public VaultApi {
public:
    QCoro::Task<> createVault(QString kcv) override
    {
        calls.append("createVault");
        if (failCreate)
            throw std::runtime_error("The platform is down.");
        if (vault)
            throw std::runtime_error("This account already has a vault.");
        vault = VaultSnapshot{.kcv = kcv};
        co_return;
    }

    QCoro::Task<std::optional<VaultSnapshot>> fetchVault() override
    {
        calls.append("fetchVault");
        // Returns a copy, so later changes to the stored vault do not reach a snapshot already
        // handed out.
        co_return std::optional<VaultSnapshot>(vault);
    }

    QCoro::Task<> deleteVault() override
    {
        calls.append("deleteVault");
        vault.reset();
        co_return;
    }

    QCoro::Task<> putEntry(QString id, QString blob) override
    {
        calls.append("putEntry " + id);
        if (!vault)
            throw std::runtime_error("No vault.");
        // An existing id gets its blob replaced in place, which keeps one entry per id and its
        // position in the list.
        for (VaultEntry& entry : vault->entries) {
            if (entry.id == id) {
                entry.blob = blob;
                co_return;
            }
        }
        vault->entries.push_back({.id = id, .blob = blob});
    }

    QCoro::Task<> deleteEntry(QString id) override
    {
        calls.append("deleteEntry " + id);
        // Deleting an unknown id, or deleting without a vault, succeeds quietly, whereas
        // putEntry() throws when there is no vault.
        if (vault)
            std::erase_if(vault->entries, [&](const VaultEntry& entry) { return entry.id == id; });
        co_return;
    }

    std::optional<VaultSnapshot> vault;
    QStringList calls;
    bool failCreate = false;
};

}  // namespace fenro::test
