#pragma once

#include "services/vault/vault_api.h"

#include <memory>

namespace fenro {

class PlatformApi;

// The vault transport over the platform's vault endpoints.
class PlatformVaultApi final : public VaultApi {
public:
    explicit PlatformVaultApi(std::shared_ptr<PlatformApi> platform);

    QCoro::Task<> createVault(QString kcv) override;
    // Raises FormatException when the answer lacks the key check value, the
    // version or an entry's id or blob.
    QCoro::Task<std::optional<VaultSnapshot>> fetchVault() override;
    QCoro::Task<> deleteVault() override;
    QCoro::Task<> putEntry(QString id, QString blob) override;
    QCoro::Task<> deleteEntry(QString id) override;

private:
    std::shared_ptr<PlatformApi> platform_;
};

}  // namespace fenro
