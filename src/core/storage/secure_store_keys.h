#pragma once

#include <QString>

// The keys under which the secure store keeps each secret.
namespace fenro::secureKeys {

inline const QString platformToken = QStringLiteral("platform_token");
inline const QString databaseKey = QStringLiteral("db_encryption_key");
inline const QString vaultCredentialKey = QStringLiteral("vault_credential_key");
inline const QString aiMode = QStringLiteral("ai_mode");
inline const QString aiProvider = QStringLiteral("ai_provider");
inline const QString aiLocalUrl = QStringLiteral("ai_local_url");
inline const QString aiLocalModel = QStringLiteral("ai_local_model");

// The OAuth refresh token of a Gmail or Microsoft account.
inline QString mailOauth(const QString& accountId)
{
    return QStringLiteral("mail_oauth_") + accountId;
}

// The JSON of an IMAP account's connection settings.
inline QString imapConfig(const QString& emailAddress)
{
    return QStringLiteral("imap_config_") + emailAddress;
}

// The API key of a personal AI provider.
inline QString aiKey(const QString& providerId)
{
    return QStringLiteral("ai_key_") + providerId;
}

}  // namespace fenro::secureKeys
