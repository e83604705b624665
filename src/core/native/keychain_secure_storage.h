#pragma once

#include "core/native/secure_storage.h"

namespace fenro {

// Secure storage on the desktop's credential store through QtKeychain (the
// Secret Service on Linux, the Keychain on macOS). Every entry is an item of
// one service name; nothing ever falls back to a plain file.
class KeychainSecureStorage final : public SecureStorage {
public:
    static constexpr const char* defaultServiceName = "Fenro";

    explicit KeychainSecureStorage(QString serviceName = QString::fromLatin1(defaultServiceName));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString serviceName_;
};

}  // namespace fenro
