/*
 * Keeps a profile's secrets under its own service name, after copying over what an older profile
 * left under the shared one. read, write and remove each wait for migrated() before they touch
 * own_, so none of them sees a half-copied store. A failed copy leaves migrationPending_ set.
 */
#include "core/native/profile_secure_storage.h"

#include "core/logging/log.h"
#include "core/native/secret_service_reader.h"
#include "core/profile/profile_identity.h"

namespace fenro {

std::shared_ptr<ProfileSecureStorage> ProfileSecureStorage::forFolder(const QString& profileFolder,
                                                                      const QString& sharedServiceName)
{
    const ProfileIdentity identity = ProfileIdentity::ofFolder(profileFolder);
    // The constructor is private, so make_shared cannot reach it; a shared_ptr must own the object
    // for shared_from_this to work.
    return std::shared_ptr<ProfileSecureStorage>(new ProfileSecureStorage(
        profileFolder, identity.id, sharedServiceName, identity.keyringMigrationPending));
}

QString ProfileSecureStorage::serviceNameFor(const QString& profileId)
{
    // Profile id "abc" gives "Fenro profile abc". Items are found by this exact name, so changing
    // its form would lose sight of stored ones.
    return QString::fromLatin1(KeychainSecureStorage::defaultServiceName) + QStringLiteral(" profile ") + profileId;
}

ProfileSecureStorage::ProfileSecureStorage(QString profileFolder, QString profileId, QString sharedServiceName,
                                           bool migrationPending)
    : profileFolder_(std::move(profileFolder)),
      sharedServiceName_(std::move(sharedServiceName)),
      own_(serviceNameFor(profileId)),
      migrationPending_(migrationPending),
      migration_([this] { return migrate(); })
{
}

QCoro::Task<std::optional<QString>> ProfileSecureStorage::read(QString key)
{
    // The coroutine itself holds only a plain this, which could dangle while it is suspended.
    const auto kept = shared_from_this();
    co_await migrated();
    co_return co_await own_.read(std::move(key));
}

QCoro::Task<> ProfileSecureStorage::write(QString key, QString value)
{
    const auto kept = shared_from_this();
    co_await migrated();
    co_await own_.write(std::move(key), std::move(value));
}

QCoro::Task<> ProfileSecureStorage::remove(QString key)
{
    const auto kept = shared_from_this();
    co_await migrated();
    co_await own_.remove(std::move(key));
}

QCoro::Task<> ProfileSecureStorage::migrated()
{
    if (migrationPending_)
        co_await migration_.get();
}

// Copies every shared item the profile does not hold yet. A failure reaches
// the operation that waited on it; the next operation tries again, and so
// does the next start until the copy is complete.
QCoro::Task<std::shared_ptr<bool>> ProfileSecureStorage::migrate()
{
    const std::optional<QStringList> keys = co_await secretKeysOf(sharedServiceName_);
    // No list means the question failed, unlike an empty list, which completes the migration with
    // nothing copied.
    if (!keys)
        throw SecureStorageError("The items of the shared credential-store name cannot be listed.");
    KeychainSecureStorage shared(sharedServiceName_);
    int copied = 0;
    for (const QString& key : *keys) {
        // This also lets a repeated run pass over what an earlier, interrupted one copied.
        if (co_await own_.read(key))
            continue;
        const std::optional<QString> value = co_await shared.read(key);
        if (!value)
            continue;
        co_await own_.write(key, *value);
        ++copied;
    }
    // Reached only after the whole loop; a throw before this leaves the migration pending.
    ProfileIdentity::finishKeyringMigration(profileFolder_);
    migrationPending_ = false;
    qCInfo(logStore) << "profile keyring items migrated:" << copied << "of" << keys->size();
    co_return std::make_shared<bool>(true);
}

}  // namespace fenro
