#pragma once

#include <QtGlobal>

namespace fenro {

class ImapConnection;

enum class ImapFlag { seen, flagged, deleted };

// UID STORE uid +FLAGS or -FLAGS with one system flag, in the selected mailbox.
void storeFlag(const ImapConnection& connection, qint64 uid, ImapFlag flag, bool set);

}  // namespace fenro
