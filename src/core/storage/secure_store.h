#pragma once

#include "core/storage/secret_vault.h"

#include <memory>

namespace fenro {

class SecureStorage;

// The application's only persistent home for secrets, over the operating
// system's credential store. Errors of that store reach the caller unchanged.
class SecureStore final : public SecretVault {
public:
    explicit SecureStore(std::shared_ptr<SecureStorage> storage);

    // The key of the encrypted database: 32 secure random bytes as base64url
    // text with padding, created and stored on first use. A key that could
    // not be stored is never returned; the write's error is raised instead.
    QCoro::Task<QString> databaseKey();
    // The stored key of the encrypted database, never a new one.
    QCoro::Task<std::optional<QString>> storedDatabaseKey();

    QCoro::Task<std::optional<QString>> platformToken();
    QCoro::Task<> savePlatformToken(QString token);
    QCoro::Task<> clearPlatformToken();

    QCoro::Task<std::optional<QString>> mailOauthToken(QString accountId);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> deleteKey(QString key) override;

private:
    std::shared_ptr<SecureStorage> storage_;
};

}  // namespace fenro
