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

// The special mailboxes a client looks for.
enum class MailboxRole { trash, junk, sent, archive, drafts };

// The mailbox serving `role`: the first one carrying its special-use
// attribute (RFC 6154; compared without letter case), else, for a server
// that marks none, the first one whose last name piece, at any level, is
// one of the names common mail programs give that mailbox in the common
// languages (Trash, Deleted Items, Papierkorb, Corbeille, Papelera,
// Cestino …), compared without letter case; names earlier in that list win.
// A mailbox that cannot be selected is never chosen by name. None when
// nothing fits.
std::optional<QByteArray> findMailbox(const std::vector<ImapMailbox>& mailboxes, MailboxRole role);
std::optional<QByteArray> findTrash(const std::vector<ImapMailbox>& mailboxes);
std::optional<QByteArray> findJunk(const std::vector<ImapMailbox>& mailboxes);
std::optional<QByteArray> findArchive(const std::vector<ImapMailbox>& mailboxes);
std::optional<QByteArray> findSent(const std::vector<ImapMailbox>& mailboxes);
// The last mailbox counting as the inbox (\Inbox, or named INBOX in any case).
std::optional<QByteArray> findInbox(const std::vector<ImapMailbox>& mailboxes);

}  // namespace fenro
