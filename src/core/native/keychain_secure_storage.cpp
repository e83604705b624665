#include "core/native/keychain_secure_storage.h"

#include "core/native/secret_service_reader.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <qt6keychain/keychain.h>

#include <memory>

namespace fenro {
namespace {

// Starts the job and waits for it to finish. The job is owned here, so its
// results stay readable after it finished.
QCoro::Task<> runJob(QKeychain::Job& job)
{
    auto finished = std::make_shared<QPromise<void>>();
    finished->start();
    QObject::connect(&job, &QKeychain::Job::finished, &job, [finished] { finished->finish(); });
    job.setAutoDelete(false);
    job.start();
    co_await finished->future();
}

void throwOnError(const QKeychain::Job& job)
{
    if (job.error() != QKeychain::NoError)
        throw SecureStorageError(job.errorString().toStdString());
}

}  // namespace

KeychainSecureStorage::KeychainSecureStorage(QString serviceName) : serviceName_(std::move(serviceName)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStorage::read(QString key)
{
    // Straight from the Secret Service when the item is there and unlocked:
    // QtKeychain's own route loads libsecret and GLib first, which takes
    // longer than a command-line search does.
    if (std::optional<QString> found = co_await readUnlockedSecret(serviceName_, key))
        co_return found;
    QKeychain::ReadPasswordJob job(serviceName_);
    job.setKey(key);
    co_await runJob(job);
    if (job.error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    throwOnError(job);
    co_return job.textData();
}

QCoro::Task<> KeychainSecureStorage::write(QString key, QString value)
{
    QKeychain::WritePasswordJob job(serviceName_);
    job.setKey(key);
    job.setTextData(value);
    co_await runJob(job);
    throwOnError(job);
}

QCoro::Task<> KeychainSecureStorage::remove(QString key)
{
    QKeychain::DeletePasswordJob job(serviceName_);
    job.setKey(key);
    co_await runJob(job);
    if (job.error() != QKeychain::EntryNotFound)
        throwOnError(job);
}

}  // namespace fenro
