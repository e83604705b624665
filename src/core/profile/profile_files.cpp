/*
 * Applies owner-only permissions in two passes, first to the folder and then to its direct files,
 * and folds each failure into one bool.
 */
#include "core/profile/profile_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace fenro {

bool keepProfilePrivate(const QString& profileFolder)
{
    if (!QDir().mkpath(profileFolder) || !QFile::setPermissions(profileFolder, privateFolderPermissions))
        return false;
    // One file's failure does not end the loop: the rest are still narrowed.
    bool narrowed = true;
    const QFileInfoList files = QDir(profileFolder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& file : files) {
        if (!QFile::setPermissions(file.filePath(), privateFilePermissions))
            narrowed = false;
    }
    return narrowed;
}

}  // namespace fenro
