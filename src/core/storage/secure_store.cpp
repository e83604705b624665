/*
 * Keeps the application's secrets by forwarding reads, writes and removals to the platform storage
 * under fixed or caller-given keys. Only the database key has logic of its own: it is generated
 * when no usable one is stored.
 */
#include "core/storage/secure_store.h"

#include "core/native/secure_storage.h"
#include "core/storage/secure_store_keys.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <array>

namespace fenro {
namespace {

constexpr int databaseKeyBytes = 32;

QString newDatabaseKey()
{
    // 32 / 4 gives eight 32-bit words; their 32 bytes become 44 characters of base64url, the last
    // one a padding '='.
    std::array<quint32, databaseKeyBytes / sizeof(quint32)> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()), databaseKeyBytes);
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

}  // namespace

SecureStore::SecureStore(std::shared_ptr<SecureStorage> storage) : storage_(std::move(storage)) {}

QCoro::Task<QString> SecureStore::databaseKey()
{
    if (std::optional<QString> stored = co_await storedDatabaseKey())
        co_return *stored;
    const QString created = newDatabaseKey();
    auto writing = storage_->write(secureKeys::databaseKey, created);
    // A failed write raises here, before the key is returned: data encrypted with an unsaved key
    // could not be opened on a later start.
    co_await std::move(writing);
    co_return created;
}

QCoro::Task<std::optional<QString>> SecureStore::storedDatabaseKey()
{
    auto reading = storage_->read(secureKeys::databaseKey);
    std::optional<QString> stored = co_await std::move(reading);
    // An empty entry counts as no key, so databaseKey() replaces it.
    if (stored && stored->isEmpty())
        stored.reset();
    co_return stored;
}

// Not a coroutine: the storage's own task goes straight to the caller, as in the forwarding
// methods below.
QCoro::Task<std::optional<QString>> SecureStore::platformToken()
{
    return storage_->read(secureKeys::platformToken);
}

QCoro::Task<> SecureStore::savePlatformToken(QString token)
{
    return storage_->write(secureKeys::platformToken, std::move(token));
}

QCoro::Task<> SecureStore::clearPlatformToken()
{
    return storage_->remove(secureKeys::platformToken);
}

QCoro::Task<std::optional<QString>> SecureStore::mailOauthToken(QString accountId)
{
    return storage_->read(secureKeys::mailOauth(accountId));
}

QCoro::Task<std::optional<QString>> SecureStore::read(QString key)
{
    return storage_->read(std::move(key));
}

QCoro::Task<> SecureStore::write(QString key, QString value)
{
    return storage_->write(std::move(key), std::move(value));
}

QCoro::Task<> SecureStore::deleteKey(QString key)
{
    return storage_->remove(std::move(key));
}

}  // namespace fenro
