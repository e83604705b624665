#pragma once

#include <QString>

namespace fenro {

// The name an attachment chip shows for a local path: the text after the
// last "/" or "\", whichever comes later.
QString attachmentChipName(const QString& path);

}  // namespace fenro
