#pragma once

#include "features/vault/domain/vault_secret.h"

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

// Keeps an end-to-end encrypted copy of the user's credentials on the
// platform and brings it back from the recovery phrase. The vault is enabled
// on this device exactly when the secure store holds the vault key; the
// phrase itself is never stored.
class VaultService {
public:
    VaultService(std::shared_ptr<VaultApi> api, std::shared_ptr<SecretVault> secrets);

    QCoro::Task<bool> isEnabled();
    // Creates the server's vault under a new phrase, keeps its key and returns
    // the phrase (to be shown once).
    QCoro::Task<QString> enable();
    QCoro::Task<> disable();
    // Seals and uploads one secret; does nothing while the vault is off.
    QCoro::Task<> push(VaultSecret secret);
    // Opens every entry of the server's vault with the phrase and keeps the
    // key. Raises VaultPhraseMismatch when the phrase is not a phrase, the
    // user has no vault, or the phrase belongs to another vault; an entry
    // that cannot be opened aborts with its error and keeps nothing.
    QCoro::Task<std::vector<VaultSecret>> restore(QString phrase);
    // Removes one entry from the server's vault while the vault is on.
    QCoro::Task<> forget(QString entryKey);

private:
    QCoro::Task<> storeKey(VaultKeys keys);
    QCoro::Task<std::optional<VaultCodec>> codec();

    std::shared_ptr<VaultApi> api_;
    std::shared_ptr<SecretVault> secrets_;
};

}  // namespace fenro
