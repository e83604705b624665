#include "mail/imap/imap_special_use.h"

#include "mail/imap/imap_connection.h"

#include <libetpan/libetpan.h>

#include <algorithm>
#include <initializer_list>

namespace fenro {

namespace {

std::vector<QString> attributesOf(const mailimap_mailbox_list* entry)
{
    std::vector<QString> attributes;
    const mailimap_mbx_list_flags* flags = entry->mb_flag;
    if (flags == nullptr)
        return attributes;
    for (clistiter* it = clist_begin(flags->mbf_oflags); it != nullptr; it = clist_next(it)) {
        const auto* flag = static_cast<const mailimap_mbx_list_oflag*>(clist_content(it));
        if (flag->of_type == MAILIMAP_MBX_LIST_OFLAG_FLAG_EXT && flag->of_flag_ext != nullptr)
            attributes.push_back(QLatin1Char('\\') + QString::fromUtf8(flag->of_flag_ext));
    }
    return attributes;
}

bool carriesAny(const ImapMailbox& mailbox, std::initializer_list<QLatin1String> wanted)
{
    return std::any_of(mailbox.attributes.begin(), mailbox.attributes.end(), [&](const QString& attribute) {
        return std::any_of(wanted.begin(), wanted.end(), [&](QLatin1String name) {
            return attribute.compare(name, Qt::CaseInsensitive) == 0;
        });
    });
}

std::optional<QByteArray> firstCarrying(const std::vector<ImapMailbox>& mailboxes,
                                        std::initializer_list<QLatin1String> wanted)
{
    const auto found = std::find_if(mailboxes.begin(), mailboxes.end(),
                                    [&](const ImapMailbox& mailbox) { return carriesAny(mailbox, wanted); });
    if (found == mailboxes.end())
        return std::nullopt;
    return found->name;
}

// The last piece of a hierarchical name.
QByteArray leafName(const ImapMailbox& mailbox)
{
    if (mailbox.delimiter == '\0')
        return mailbox.name;
    return mailbox.name.mid(mailbox.name.lastIndexOf(mailbox.delimiter) + 1);
}

// The first mailbox carrying `attribute`, else the first whose last name
// piece is `name` in any letter case.
std::optional<QByteArray> firstCarryingOrNamed(const std::vector<ImapMailbox>& mailboxes, QLatin1String attribute,
                                               const char* name)
{
    if (auto special = firstCarrying(mailboxes, {attribute}))
        return special;
    const auto named = std::find_if(mailboxes.begin(), mailboxes.end(), [name](const ImapMailbox& mailbox) {
        return leafName(mailbox).compare(name, Qt::CaseInsensitive) == 0;
    });
    if (named == mailboxes.end())
        return std::nullopt;
    return named->name;
}

}  // namespace

std::vector<ImapMailbox> listMailboxes(const ImapConnection& connection)
{
    clist* entries = nullptr;
    connection.check(mailimap_list(connection.client(), "", "*", &entries), QStringLiteral("LIST"));
    std::vector<ImapMailbox> mailboxes;
    for (clistiter* it = clist_begin(entries); it != nullptr; it = clist_next(it)) {
        const auto* entry = static_cast<const mailimap_mailbox_list*>(clist_content(it));
        if (entry->mb_name != nullptr)
            mailboxes.push_back(ImapMailbox{.name = QByteArray(entry->mb_name), .attributes = attributesOf(entry),
                                             .delimiter = entry->mb_delimiter});
    }
    mailimap_list_result_free(entries);
    return mailboxes;
}

std::optional<QByteArray> findTrash(const std::vector<ImapMailbox>& mailboxes)
{
    return firstCarrying(mailboxes, {QLatin1String("\\Trash")});
}

std::optional<QByteArray> findJunk(const std::vector<ImapMailbox>& mailboxes)
{
    return firstCarrying(mailboxes, {QLatin1String("\\Junk"), QLatin1String("\\Spam")});
}

std::optional<QByteArray> findArchive(const std::vector<ImapMailbox>& mailboxes)
{
    return firstCarryingOrNamed(mailboxes, QLatin1String("\\Archive"), "Archive");
}

std::optional<QByteArray> findSent(const std::vector<ImapMailbox>& mailboxes)
{
    return firstCarryingOrNamed(mailboxes, QLatin1String("\\Sent"), "Sent");
}

std::optional<QByteArray> findInbox(const std::vector<ImapMailbox>& mailboxes)
{
    std::optional<QByteArray> inbox;
    for (const ImapMailbox& mailbox : mailboxes) {
        if (carriesAny(mailbox, {QLatin1String("\\Inbox")}) || mailbox.name.compare("INBOX", Qt::CaseInsensitive) == 0)
            inbox = mailbox.name;
    }
    return inbox;
}

}  // namespace fenro
