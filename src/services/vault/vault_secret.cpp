/*
 * Converts one vault entry between its struct and the JSON object that is sealed for the server;
 * the entry id travels beside the JSON.
 */
#include "services/vault/vault_secret.h"

#include "parsers/json_fields.h"

namespace fenro {

namespace {
// fromJson does not read this number, so raising it changes only what newly written entries carry.
constexpr int recordVersion = 1;
}

nlohmann::ordered_json VaultSecret::toJson() const
{
    return {
        {"v", recordVersion},
        {"kind", json::text(kind)},
        {"account", json::text(account)},
        {"providerType", json::text(providerType)},
        {"secret", json::text(secret)},
    };
}

// toJson leaves the key out, so the caller must pass the id under which the entry was stored.
VaultSecret VaultSecret::fromJson(QString entryId, const nlohmann::ordered_json& map)
{
    return {
        .key = std::move(entryId),
        .kind = json::optionalText(map, "kind").value_or(QString()),
        .account = json::optionalText(map, "account").value_or(QString()),
        .providerType = json::optionalText(map, "providerType").value_or(QString()),
        .secret = json::optionalText(map, "secret").value_or(QString()),
    };
}

}  // namespace fenro
