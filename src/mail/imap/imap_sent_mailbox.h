#pragma once

#include <QByteArray>
#include <QString>

namespace fenro {

class ImapConnection;

// Files a copy of a message just submitted over SMTP into the sent mailbox
// (\Sent, else one named "Sent", created when missing), read, unless that
// mailbox already holds its Message-ID (a server that files sent mail
// itself). Leaves that mailbox selected.
void keepSentCopy(const ImapConnection& connection, const QByteArray& message, const QString& rfcMessageId);

// Whether the sent mailbox holds a message whose Message-ID is exactly this
// one; false when there is no sent mailbox. Leaves that mailbox selected.
bool sentMailboxHolds(const ImapConnection& connection, const QString& rfcMessageId);

}  // namespace fenro
