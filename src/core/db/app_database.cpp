#include "core/db/app_database.h"

#include "core/db/app_schema.h"
#include "core/db/search_functions.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace fenro {

std::shared_ptr<AppDatabase> AppDatabase::open(QString databaseKey)
{
    return openFile(defaultPath(), std::move(databaseKey));
}

std::shared_ptr<AppDatabase> AppDatabase::openFile(QString path, QString databaseKey)
{
    return std::shared_ptr<AppDatabase>(new AppDatabase(std::move(path), std::move(databaseKey)));
}

QString AppDatabase::defaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("mail.db"));
}

AppDatabase::AppDatabase(QString path, QString databaseKey)
    : path_(std::move(path)), databaseKey_(std::move(databaseKey))
{
    worker_.setMaxThreadCount(1);
    worker_.setExpiryTimeout(-1);
}

AppDatabase::~AppDatabase()
{
    worker_.waitForDone();
}

SqliteConnection& AppDatabase::connection()
{
    if (!connection_)
        connection_ = openConnection();
    return *connection_;
}

std::unique_ptr<SqliteConnection> AppDatabase::openConnection() const
{
    QDir().mkpath(QFileInfo(path_).absolutePath());
    auto connection = std::make_unique<SqliteConnection>(path_);
    connection->applyKey(databaseKey_);
    connection->execute("PRAGMA foreign_keys = ON;");
    // The first read decrypts page 1: a wrong key or a foreign file fails here.
    appSchema::migrate(*connection);
    connection->execute("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA cache_size = -65536;");
    registerSearchFunctions(*connection);
    return connection;
}

}  // namespace fenro
