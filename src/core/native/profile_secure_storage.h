#pragma once

#include "core/async/async_once.h"
#include "core/native/keychain_secure_storage.h"
#include "core/native/secure_storage.h"

#include <memory>

namespace fenro {

// The credential-store items of one profile: a service name of their own,
// made of the profile's identity, so that two profiles holding the same
// account keep their own settings, tokens and database key.
//
// A profile started before it had an identity kept its items under the
// shared service name; they are copied under its own before its first
// operation (an item the profile already holds is kept), once. The shared
// items stay where they are: another profile of that time may still need
// them for its own first start.
class ProfileSecureStorage final : public SecureStorage, public std::enable_shared_from_this<ProfileSecureStorage> {
public:
    // The storage of the profile in `profileFolder`, whose identity is read
    // or made here. Raises a runtime_error when the folder cannot be written.
    static std::shared_ptr<ProfileSecureStorage> forFolder(
        const QString& profileFolder,
        const QString& sharedServiceName = QString::fromLatin1(KeychainSecureStorage::defaultServiceName));

    // The service name of a profile's items.
    static QString serviceNameFor(const QString& profileId);

    // Each operation keeps the storage alive until it ends.
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    ProfileSecureStorage(QString profileFolder, QString profileId, QString sharedServiceName, bool migrationPending);

    QCoro::Task<> migrated();
    QCoro::Task<std::shared_ptr<bool>> migrate();

    QString profileFolder_;
    QString sharedServiceName_;
    KeychainSecureStorage own_;
    bool migrationPending_;
    AsyncOnce<bool> migration_;
};

}  // namespace fenro
