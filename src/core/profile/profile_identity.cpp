#include "core/profile/profile_identity.h"

#include "core/profile/profile_files.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUuid>

#include <stdexcept>

namespace fenro {
namespace {

const QString identityFile = QStringLiteral("profile.id");
// Present while the items of the shared credential-store name still have to
// be copied; removed once they are.
const QString migrationFile = QStringLiteral("keyring-migration.pending");

QString readIdentity(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString id = QString::fromLatin1(file.readAll()).trimmed();
    return QUuid::fromString(id).isNull() ? QString() : id;
}

void writePrivateFile(const QString& path, const QByteArray& content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()
        || !file.setPermissions(privateFilePermissions) || !file.commit())
        throw std::runtime_error("The profile's identity cannot be written.");
}

}  // namespace

ProfileIdentity ProfileIdentity::ofFolder(const QString& profileFolder)
{
    const QDir folder(profileFolder);
    if (!QDir().mkpath(profileFolder))
        throw std::runtime_error("The profile folder cannot be created.");
    const QString existing = readIdentity(folder.filePath(identityFile));
    if (!existing.isEmpty())
        return {existing, QFile::exists(folder.filePath(migrationFile))};
    const bool startedBefore = QFile::exists(folder.filePath(QStringLiteral("mail.db")));
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The marker goes first: a crash between the two writes leaves a
    // migration to repeat, never one skipped.
    if (startedBefore)
        writePrivateFile(folder.filePath(migrationFile), {});
    writePrivateFile(folder.filePath(identityFile), id.toLatin1() + '\n');
    return {id, startedBefore};
}

void ProfileIdentity::finishKeyringMigration(const QString& profileFolder)
{
    QFile::remove(QDir(profileFolder).filePath(migrationFile));
}

}  // namespace fenro
