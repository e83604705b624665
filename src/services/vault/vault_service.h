#pragma once

#include "services/vault/vault_api.h"
#include "services/vault/vault_secret.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace fenro {

class SecretVault;
class VaultApi;
class VaultCodec;
class VaultKeys;

// What a restore brought back, and the ids of the entries that could not be
// opened (sealed under another key or damaged), which were left out.
struct VaultRestore {
    std::vector<VaultSecret> secrets{};
    std::vector<QString> skippedEntries{};
};

// Keeps an end-to-end encrypted copy of the user's credentials on the
// platform and brings it back from the recovery phrase. The vault is enabled
// on this device exactly when the secure store holds the vault key; the
// phrase itself is never stored.
class VaultService {
public:
    VaultService(std::shared_ptr<VaultApi> api, std::shared_ptr<SecretVault> secrets);

    QCoro::Task<bool> isEnabled();
    // Creates the server's vault under a new phrase, keeps its key and returns
    // the phrase (to be shown once). Raises VaultExists, changing nothing,
    // when the user already has a vault: that one is restored instead.
    QCoro::Task<QString> enable();
    QCoro::Task<> disable();
    // Seals and uploads one secret; does nothing while the vault is off.
    QCoro::Task<> push(VaultSecret secret);
    // Opens every entry of the server's vault with the phrase and keeps the
    // key. Raises VaultPhraseMismatch when the phrase is not a phrase, the
    // user has no vault, or the phrase belongs to another vault. An entry
    // that cannot be opened is skipped and named in the answer; the others
    // are restored.
    QCoro::Task<VaultRestore> restore(QString phrase);
    // Removes one entry from the server's vault while the vault is on.
    QCoro::Task<> forget(QString entryKey);

private:
    QCoro::Task<> storeKey(VaultKeys keys);
    QCoro::Task<std::optional<VaultCodec>> codec();
    // The entry's secret, or none when it cannot be opened with `opener`.
    static QCoro::Task<std::optional<VaultSecret>> openEntry(const VaultCodec& opener, VaultEntry entry);

    std::shared_ptr<VaultApi> api_;
    std::shared_ptr<SecretVault> secrets_;
};

}  // namespace fenro
