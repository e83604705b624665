#pragma once

#include <QFileDevice>
#include <QString>

namespace fenro {

// Only the person's own account may read or change what a profile holds.
inline constexpr QFileDevice::Permissions privateFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions privateFolderPermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Creates `profileFolder` when missing and narrows it to its owner: the
// folder itself, and every file directly inside it (the database with its
// journal files, the lock, the identity). Returns false when the folder
// cannot be created or its permissions cannot be set.
bool keepProfilePrivate(const QString& profileFolder);

}  // namespace fenro
