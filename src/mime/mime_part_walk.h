#pragma once

#include "mime/gmime_support.h"

#include <QString>

#include <functional>

namespace fenro {

// Calls `visit` for every leaf part of `message` in document order with its
// IMAP part number ("1", "1.2"). A message that is not multipart has the one
// part "1". An embedded message (message/rfc822) is one leaf. Parts nested
// deeper than a sane limit are not visited.
void forEachLeafPart(GMimeMessage* message, const std::function<void(GMimeObject*, const QString&)>& visit);

}  // namespace fenro
