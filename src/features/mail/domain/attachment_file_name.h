#pragma once

#include <QString>

namespace fenro {

// A file name for an attachment that cannot leave its folder or name a
// special entry: path separators and the characters Windows forbids become
// "_", every ".." becomes "_", a NUL becomes "_", and a name left empty or
// "." becomes "_".
QString safeAttachmentName(const QString& filename);

// The folder under `attachmentsRoot` that holds one account's saved
// attachments: the hexadecimal SHA-256 of the account id, stable across runs.
QString accountAttachmentFolder(const QString& attachmentsRoot, const QString& accountId);

}  // namespace fenro
