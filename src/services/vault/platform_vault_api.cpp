/*
 * Forwards vault operations to the platform API and checks the shape of a fetched vault before
 * handing it on. Blobs and the key check value pass through as text; nothing here decodes or
 * decrypts them.
 */
#include "services/vault/platform_vault_api.h"

#include "parsers/format_exception.h"
#include "parsers/json_fields.h"
#include "services/platform/platform_api.h"

namespace fenro {
namespace {

std::optional<VaultSnapshot> snapshotFrom(const json::Json& data)
{
    const auto vault = data.find("vault");
    // A missing "vault" and a null one both mean that the user has no vault; "entries" is then not
    // looked at.
    if (vault == data.end() || vault->is_null())
        return std::nullopt;
    if (!vault->is_object())
        throw FormatException(QStringLiteral("The vault answer is not an object."));
    // Called for its check alone: the number must be there, but its value is not compared or kept.
    json::requiredNumber(*vault, "version");
    VaultSnapshot snapshot{.kcv = json::requiredText(*vault, "kcv")};
    // The entries are read from the top level of the answer, beside "vault" and not inside it.
    for (const json::Json& entry : json::requiredList(data, "entries")) {
        if (!entry.is_object())
            throw FormatException(QStringLiteral("A vault entry is not an object."));
        snapshot.entries.push_back({.id = json::requiredText(entry, "id"), .blob = json::requiredText(entry, "blob")});
    }
    return snapshot;
}

}  // namespace

PlatformVaultApi::PlatformVaultApi(std::shared_ptr<PlatformApi> platform) : platform_(std::move(platform)) {}

QCoro::Task<> PlatformVaultApi::createVault(QString kcv)
{
    co_await platform_->createVault(std::move(kcv));
}

QCoro::Task<std::optional<VaultSnapshot>> PlatformVaultApi::fetchVault()
{
    const json::Json data = co_await platform_->fetchVault();
    co_return snapshotFrom(data);
}

QCoro::Task<> PlatformVaultApi::deleteVault()
{
    co_await platform_->deleteVault();
}

QCoro::Task<> PlatformVaultApi::putEntry(QString id, QString blob)
{
    co_await platform_->putVaultEntry(std::move(id), std::move(blob));
}

QCoro::Task<> PlatformVaultApi::deleteEntry(QString id)
{
    co_await platform_->deleteVaultEntry(std::move(id));
}

}  // namespace fenro
