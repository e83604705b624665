#pragma once

#include "mail/imap/imap_special_use.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace fenro {

// The local folders kept as copies of server mailboxes, INBOX first. Junk is
// mirrored nowhere: there is no local junk folder, and junk must not reach
// the inbox.
const std::vector<QString>& mirroredFolders();

// The server mailbox a mirrored local folder copies: INBOX; the \Sent
// mailbox; the \Archive mailbox, else the one named "Archive"; the \Trash
// mailbox. None when the server has no such mailbox.
std::optional<QByteArray> mailboxForFolder(const std::vector<ImapMailbox>& mailboxes, const QString& folder);

// Where a message lies on the server: the mirrored folder of its mailbox and
// its UID there.
struct ImapMessageRef {
    QString folder{};
    qint64 uid = 0;

    bool operator==(const ImapMessageRef&) const = default;
};

// A message's remote id: an INBOX message is its UID in decimal, a message of
// another mirrored mailbox its folder, ':' and its UID ("SENT:12").
QString imapRemoteId(const ImapMessageRef& message);

// The message a remote id names; throws TextException for anything else.
ImapMessageRef imapMessageRef(const QString& remoteId);

}  // namespace fenro
