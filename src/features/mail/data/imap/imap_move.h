#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <vector>

namespace fenro {

class ImapConnection;

// UID MOVE of messages of the selected mailbox into `target`.
void moveMessages(const ImapConnection& connection, const std::vector<qint64>& uids, const QByteArray& target);

// EXPUNGE: every message of the selected mailbox flagged \Deleted goes.
void expungeDeleted(const ImapConnection& connection);

// UID SEARCH HEADER Message-ID "<id>" in the selected mailbox.
std::vector<qint64> searchByMessageId(const ImapConnection& connection, const QString& rfcMessageId);

void createMailbox(const ImapConnection& connection, const QByteArray& name);

}  // namespace fenro
