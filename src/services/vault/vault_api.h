#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace fenro {

// One sealed entry of the server's vault.
struct VaultEntry {
    QString id{};
    QString blob{};

    bool operator==(const VaultEntry&) const = default;
};

// The server's vault: its key check value and its entries in server order.
struct VaultSnapshot {
    QString kcv{};
    std::vector<VaultEntry> entries{};
};

// The transport of the credential vault.
class VaultApi {
public:
    virtual ~VaultApi() = default;

    virtual QCoro::Task<> createVault(QString kcv) = 0;
    // None when the user has no vault.
    virtual QCoro::Task<std::optional<VaultSnapshot>> fetchVault() = 0;
    virtual QCoro::Task<> deleteVault() = 0;
    virtual QCoro::Task<> putEntry(QString id, QString blob) = 0;
    virtual QCoro::Task<> deleteEntry(QString id) = 0;
};

}  // namespace fenro
