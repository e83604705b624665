#pragma once

#include <QString>

namespace fenro {

// An attachment's name as the user should read it: control characters,
// bidirectional overrides and other invisible format characters (which can
// make "invoice<U+202E>fdp.jar" read as a PDF) are removed, line and
// paragraph separators too.
QString readableAttachmentName(const QString& filename);

// Longest file name most file systems accept, in bytes of UTF-8.
inline constexpr qsizetype maxFileNameBytes = 255;

// A file name for an attachment that reads as it is and cannot leave its
// folder or name a special entry: the readable name, where path separators
// and the characters Windows forbids become "_", every ".." becomes "_", and a
// name left empty or "." becomes "_"; shortened to `maxFileNameBytes` with
// its extension kept.
QString safeAttachmentName(const QString& filename);

// `name` with " (n)" before its extension, still within `maxFileNameBytes`:
// the n-th choice when a file of that name exists.
QString numberedFileName(const QString& name, int n);

// The folder under `attachmentsRoot` that holds one account's saved
// attachments: the hexadecimal SHA-256 of the account id, stable across runs.
QString accountAttachmentFolder(const QString& attachmentsRoot, const QString& accountId);

}  // namespace fenro
