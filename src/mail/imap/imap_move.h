#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <vector>

namespace fenro {

class ImapConnection;

// Moves messages of the selected mailbox into `target`: UID MOVE where the
// server offers MOVE and accepts it, else UID COPY, then \Deleted and
// expungeOnly on exactly those UIDs.
void moveMessages(const ImapConnection& connection, const std::vector<qint64>& uids, const QByteArray& target);

// Flags the messages \Deleted and removes exactly them with UID EXPUNGE.
// Without UIDPLUS they stay flagged: a plain EXPUNGE would also purge
// messages other clients flagged.
void expungeOnly(const ImapConnection& connection, const std::vector<qint64>& uids);

// The UIDs of the selected mailbox whose Message-ID is exactly
// `rfcMessageId` (UID SEARCH HEADER matches substrings, so every hit is
// checked against its header).
std::vector<qint64> searchByMessageId(const ImapConnection& connection, const QString& rfcMessageId);

void createMailbox(const ImapConnection& connection, const QByteArray& name);

}  // namespace fenro
