/*
 * Turns a byte count into a short size text, choosing the unit by thresholds based on 1024.
 */
#include "ui/reader/attachment_size.h"

namespace fenro {

QString attachmentSizeText(qint64 bytes)
{
    constexpr qint64 kilobyte = 1024;
    constexpr qint64 megabyte = 1024 * 1024;
    if (bytes < 1)
        return {};
    if (bytes < kilobyte)
        return QString::number(bytes) + QStringLiteral("B");
    // Adding half a kilobyte rounds the whole-number division: 2560 gives 3072 / 1024, "3KB".
    if (bytes < megabyte)
        return QString::number((bytes + kilobyte / 2) / kilobyte) + QStringLiteral("KB");
    return QString::number(static_cast<double>(bytes) / megabyte, 'f', 1) + QStringLiteral("MB");
}

}  // namespace fenro
