#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace fenro {

class ImapConnection;

// One mailbox of a LIST answer: its name as the server spells it (modified
// UTF-7, passed back unchanged) and its attributes with their backslash
// ("\\Trash", "\\HasNoChildren").
struct ImapMailbox {
    QByteArray name{};
    std::vector<QString> attributes{};
    // The hierarchy delimiter; '\0' for a flat name.
    char delimiter = '\0';

    bool operator==(const ImapMailbox&) const = default;
};

// Every mailbox at every level (LIST "" "*"): special-use mailboxes may live
// below a namespace prefix such as "INBOX.".
std::vector<ImapMailbox> listMailboxes(const ImapConnection& connection);

// The first mailbox carrying \Trash, or none. Attributes compare without
// letter case.
std::optional<QByteArray> findTrash(const std::vector<ImapMailbox>& mailboxes);
// The first mailbox carrying \Junk or \Spam, or none.
std::optional<QByteArray> findJunk(const std::vector<ImapMailbox>& mailboxes);
// The first mailbox carrying \Archive, else the first one named "Archive" at
// any level, or none.
std::optional<QByteArray> findArchive(const std::vector<ImapMailbox>& mailboxes);
// The first mailbox carrying \Sent, else the first one named "Sent" at any
// level, or none.
std::optional<QByteArray> findSent(const std::vector<ImapMailbox>& mailboxes);
// The last mailbox counting as the inbox (\Inbox, or named INBOX in any case).
std::optional<QByteArray> findInbox(const std::vector<ImapMailbox>& mailboxes);

}  // namespace fenro
