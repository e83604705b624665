/*
 * Guards a profile folder with a lock file and resolves which folder that is. acquire() first
 * narrows the folder, then tries the lock once without waiting, and maps the outcome to a lock
 * object, ProfileBusy or a runtime_error.
 */
#include "core/profile/profile_lock.h"

#include "core/profile/profile_files.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace fenro {

ProfileLock::ProfileLock(const QString& path) : file_(path)
{
    // A holder is alive as long as its process is: never go stale by age.
    file_.setStaleLockTime(0);
}

std::unique_ptr<ProfileLock> ProfileLock::acquire(const QString& profileFolder)
{
    if (!keepProfilePrivate(profileFolder))
        throw std::runtime_error("The profile folder cannot be created or kept private.");
    const QString path = QDir(profileFolder).filePath(QStringLiteral("profile.lock"));
    // The constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<ProfileLock> lock(new ProfileLock(path));
    if (lock->file_.tryLock(0)) {
        // The lock file may be new, created after keepProfilePrivate() went over the folder.
        QFile::setPermissions(path, privateFilePermissions);
        return lock;
    }
    if (lock->file_.error() == QLockFile::LockFailedError)
        throw ProfileBusy("Another Fenro process is working on this profile.");
    throw std::runtime_error("The profile's lock file cannot be written.");
}

QString profileFolder(const QString& given)
{
    // A relative path is resolved against the current working directory.
    if (!given.isEmpty())
        return QDir(given).absolutePath();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

}  // namespace fenro
