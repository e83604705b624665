#include "store/sql/profile_message_store.h"

#include "core/async/clock.h"
#include "core/db/app_database.h"
#include "core/profile/profile_files.h"
#include "core/storage/secure_store.h"
#include "store/sql/sql_message_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace fenro {
namespace {

// The key of the database at `path`: the stored one, or for a database not
// made yet a new one. Never a new key for a database that exists.
QCoro::Task<QString> keyFor(SecureStore& secureStore, QString path)
{
    const QFileInfo file(path);
    if (!file.exists() || file.size() == 0)
        co_return co_await secureStore.databaseKey();
    const std::optional<QString> stored = co_await secureStore.storedDatabaseKey();
    if (!stored)
        throw DatabaseKeyMissing();
    co_return *stored;
}

// An empty file made before SQLite opens it: SQLite takes it as a new
// database and gives its journal files the same permissions.
void createPrivately(const QString& path)
{
    if (QFile::exists(path))
        return;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.setPermissions(privateFilePermissions);
}

}  // namespace

QString profileDatabasePath(const QString& profileFolder)
{
    return QDir(profileFolder).filePath(QStringLiteral("mail.db"));
}

void setAsideProfileDatabase(const QString& profileFolder)
{
    const QString path = profileDatabasePath(profileFolder);
    const QString suffix = QStringLiteral(".without-key-") + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss"));
    for (const QString& file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        if (QFile::exists(file) && !QFile::rename(file, file + suffix))
            throw std::runtime_error("The unreadable mail database cannot be set aside.");
    }
}

QCoro::Task<std::shared_ptr<MessageStore>> openProfileMessageStore(SecureStore& secureStore, QString profileFolder)
{
    const QString path = profileDatabasePath(profileFolder);
    const QString key = co_await keyFor(secureStore, path);
    QDir().mkpath(profileFolder);
    createPrivately(path);
    co_return std::make_shared<SqlMessageStore>(AppDatabase::openFile(path, key), std::make_shared<SystemClock>());
}

}  // namespace fenro
