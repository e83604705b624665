#include "core/db/app_database.h"

#include "core/db/app_schema.h"
#include "core/db/database_error.h"
#include "core/db/search_functions.h"

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <optional>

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

namespace {

// The key as SQLCipher's raw key text, x'<64 hex digits>', when it is the
// base64url text of 32 bytes, as the secure store makes it. A raw key is used
// as it is: deriving a key from 256 random bits adds nothing but time.
std::optional<QString> rawKeyOf(const QString& databaseKey)
{
    const auto decoded = QByteArray::fromBase64Encoding(
        databaseKey.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 32)
        return std::nullopt;
    return QStringLiteral("x'") + QString::fromLatin1(decoded.decoded.toHex()) + QLatin1Char('\'');
}

}  // namespace

// Files are keyed with the raw key; a file keyed with the key text itself, as
// earlier versions did, is still opened that way.
std::unique_ptr<SqliteConnection> AppDatabase::openConnection() const
{
    QDir().mkpath(QFileInfo(path_).absolutePath());
    if (const auto rawKey = rawKeyOf(databaseKey_)) {
        try {
            return openConnectionWith(*rawKey);
        } catch (const DatabaseError& error) {
            if ((error.code() & 0xff) != SQLITE_NOTADB)
                throw;
        }
    }
    return openConnectionWith(databaseKey_);
}

std::unique_ptr<SqliteConnection> AppDatabase::openConnectionWith(const QString& key) const
{
    auto connection = std::make_unique<SqliteConnection>(path_);
    connection->applyKey(key);
    connection->execute("PRAGMA foreign_keys = ON;");
    // The first read decrypts page 1: a wrong key or a foreign file fails here.
    appSchema::migrate(*connection);
    connection->execute("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA cache_size = -65536;");
    registerSearchFunctions(*connection);
    return connection;
}

}  // namespace fenro
