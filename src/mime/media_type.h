#pragma once

#include <QString>

namespace fenro {

// The media type for a file name, from the lower-cased text after its last
// "."; "application/octet-stream" when there is no such text or it is not a
// common extension.
QString mediaTypeForFileName(const QString& fileName);

}  // namespace fenro
