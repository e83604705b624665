/*
 * Shortens a path to its last component, accepting both separators on every platform.
 */
#include "mail/composing/attachment_chip_name.h"

#include <algorithm>

namespace fenro {

QString attachmentChipName(const QString& path)
{
    const qsizetype lastSeparator = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    // Without a separator the index is -1, so the whole path is kept; a trailing separator gives
    // an empty name.
    return path.mid(lastSeparator + 1);
}

}  // namespace fenro
