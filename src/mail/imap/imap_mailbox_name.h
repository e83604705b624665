#pragma once

#include <QByteArray>
#include <QString>

namespace fenro {

// A mailbox name as IMAP spells it (modified UTF-7: "&" opens UTF-16 in
// base64 with "," for "/", "-" closes it, "&-" is "&") in readable text. A
// badly formed name is read as far as it is well formed, the rest kept as it
// came, so a name never turns into another one.
QString decodeMailboxName(const QByteArray& name);

}  // namespace fenro
