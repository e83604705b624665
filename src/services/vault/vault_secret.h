#pragma once

#include <QString>
#include <nlohmann/json.hpp>

namespace fenro {

// The plaintext of one vault entry: one secret of the secure store.
struct VaultSecret {
    QString key{};  // the entry id, equal to the secret's secure-store key; not in the JSON
    QString kind{};  // "mail_oauth", "imap_config" or "ai_key"
    QString account{};  // the mail account id, or the AI provider id
    QString providerType{};  // "gmail", "microsoft", "imap_smtp"; "" for AI keys
    QString secret{};  // the secure-store value itself

    // Keys in the order "v", "kind", "account", "providerType", "secret".
    nlohmann::ordered_json toJson() const;
    // Missing members read as "".
    static VaultSecret fromJson(QString entryId, const nlohmann::ordered_json& map);

    bool operator==(const VaultSecret&) const = default;
};

}  // namespace fenro
