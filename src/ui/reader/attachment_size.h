#pragma once

#include <QString>

namespace fenro {

// The size line of an attachment chip: "" below 1 byte, "512B", "2KB" (halves
// rounded up), "1.5MB"; no blank between number and unit.
QString attachmentSizeText(qint64 bytes);

}  // namespace fenro
