/*
 * Turns the server's LIST answer into plain ImapMailbox values and picks from them the mailbox
 * that plays a given role. listMailboxes copies libetpan's result once; the finders then work on
 * that vector alone, with no further traffic to the server. A role is settled in two passes, first
 * by special-use attributes and then by a table of customary names, so the server's own marking
 * beats a matching name. Names are returned as the server spells them and are decoded just for
 * comparison.
 */
#include "mail/imap/imap_special_use.h"

#include "mail/imap/imap_connection.h"
#include "mail/imap/imap_mailbox_name.h"

#include <libetpan/libetpan.h>

#include <algorithm>
#include <initializer_list>

namespace fenro {

namespace {

// Collects the extension flags. libetpan hands them over without their backslash, so it is put
// back here to match spellings such as "\Trash" in the role tables. An entry without flags gives
// an empty vector.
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

// Scans in list order and accepts any one of `wanted`, so for junk a mailbox marked \Spam that is
// listed first beats a later one marked \Junk.
std::optional<QByteArray> firstCarrying(const std::vector<ImapMailbox>& mailboxes,
                                        std::initializer_list<QLatin1String> wanted)
{
    const auto found = std::find_if(mailboxes.begin(), mailboxes.end(),
                                    [&](const ImapMailbox& mailbox) { return carriesAny(mailbox, wanted); });
    if (found == mailboxes.end())
        return std::nullopt;
    return found->name;
}

// The last piece of a hierarchical name, readable.
QString leafName(const ImapMailbox& mailbox)
{
    // Cut before decoding, since the delimiter belongs to the encoded spelling. "INBOX.Trash" with
    // '.' has its last delimiter at 5, so mid(6) gives "Trash"; a name without the delimiter gives
    // -1 + 1 = 0 and is kept whole.
    const QByteArray leaf = mailbox.delimiter == '\0'
        ? mailbox.name
        : mailbox.name.mid(mailbox.name.lastIndexOf(mailbox.delimiter) + 1);
    return decodeMailboxName(leaf);
}

// An initializer_list only points at its array. The arrays last as long as the static objects in
// namesOf because the lists are brace-initialised in place there; a RoleNames built as a plain
// local and returned by value would be left with dangling lists.
struct RoleNames {
    std::initializer_list<QLatin1String> attributes;
    // The names mail programs and servers give the mailbox, most common first.
    std::initializer_list<const char16_t*> names;
};

const RoleNames& namesOf(MailboxRole role)
{
    static const RoleNames trash{
        {QLatin1String("\\Trash")},
        {u"Trash", u"Deleted Items", u"Deleted Messages", u"Deleted", u"Bin", u"Papierkorb",
         u"Gelöschte Elemente", u"Gelöschte Objekte", u"Corbeille", u"Éléments supprimés", u"Papelera",
         u"Elementos eliminados", u"Cestino", u"Posta eliminata", u"Prullenbak", u"Verwijderde items", u"Lixeira",
         u"Lixo", u"Itens Excluídos", u"Kosz", u"Papperskorgen", u"Корзина"}};
    static const RoleNames junk{
        {QLatin1String("\\Junk"), QLatin1String("\\Spam")},
        {u"Junk", u"Spam", u"Junk E-mail", u"Junk Email", u"Bulk Mail", u"Junk-E-Mail", u"Courrier indésirable",
         u"Indésirables", u"Correo no deseado", u"Posta indesiderata", u"Ongewenste e-mail", u"Lixo Eletrônico",
         u"Спам"}};
    static const RoleNames sent{
        {QLatin1String("\\Sent")},
        {u"Sent", u"Sent Items", u"Sent Messages", u"Sent Mail", u"Gesendet", u"Gesendete Elemente",
         u"Gesendete Objekte", u"Envoyés", u"Éléments envoyés", u"Enviados", u"Elementos enviados",
         u"Posta inviata", u"Inviata", u"Verzonden items", u"Itens Enviados", u"Wysłane", u"Skickat",
         u"Отправленные"}};
    static const RoleNames archive{
        {QLatin1String("\\Archive")},
        {u"Archive", u"Archives", u"All Mail", u"Archiv", u"Archivio", u"Archivo", u"Archief", u"Arquivo",
         u"Архив"}};
    static const RoleNames drafts{
        {QLatin1String("\\Drafts")},
        {u"Drafts", u"Draft", u"Entwürfe", u"Brouillons", u"Borradores", u"Bozze", u"Concepten", u"Rascunhos",
         u"Kopie robocze", u"Utkast", u"Черновики"}};
    switch (role) {
    case MailboxRole::trash:
        return trash;
    case MailboxRole::junk:
        return junk;
    case MailboxRole::sent:
        return sent;
    case MailboxRole::archive:
        return archive;
    // Drafts shares the return after the switch, which gives every path a value.
    case MailboxRole::drafts:
        break;
    }
    return drafts;
}

bool selectable(const ImapMailbox& mailbox)
{
    return !carriesAny(mailbox, {QLatin1String("\\Noselect"), QLatin1String("\\NonExistent")});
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
    // Names and attributes were copied into `mailboxes` above, so nothing there points into the
    // list being freed.
    mailimap_list_result_free(entries);
    return mailboxes;
}

std::optional<QByteArray> findMailbox(const std::vector<ImapMailbox>& mailboxes, MailboxRole role)
{
    const RoleNames& wanted = namesOf(role);
    if (auto special = firstCarrying(mailboxes, wanted.attributes))
        return special;
    // The names form the outer loop, so their order decides and not the server's: with "Bin"
    // listed before "Trash", the result is still "Trash". Swapping the loops would return
    // whichever mailbox the server lists first.
    for (const char16_t* name : wanted.names) {
        const QString spelled = QString::fromUtf16(name);
        const auto named = std::find_if(mailboxes.begin(), mailboxes.end(), [&](const ImapMailbox& mailbox) {
            return selectable(mailbox) && leafName(mailbox).compare(spelled, Qt::CaseInsensitive) == 0;
        });
        if (named != mailboxes.end())
            return named->name;
    }
    return std::nullopt;
}

std::optional<QByteArray> findTrash(const std::vector<ImapMailbox>& mailboxes)
{
    return findMailbox(mailboxes, MailboxRole::trash);
}

std::optional<QByteArray> findJunk(const std::vector<ImapMailbox>& mailboxes)
{
    return findMailbox(mailboxes, MailboxRole::junk);
}

std::optional<QByteArray> findArchive(const std::vector<ImapMailbox>& mailboxes)
{
    return findMailbox(mailboxes, MailboxRole::archive);
}

std::optional<QByteArray> findSent(const std::vector<ImapMailbox>& mailboxes)
{
    return findMailbox(mailboxes, MailboxRole::sent);
}

std::optional<QByteArray> findInbox(const std::vector<ImapMailbox>& mailboxes)
{
    std::optional<QByteArray> inbox;
    for (const ImapMailbox& mailbox : mailboxes) {
        // The whole name is compared here, not its last piece, so "INBOX.Trash" does not count as
        // the inbox while "Inbox" does.
        if (carriesAny(mailbox, {QLatin1String("\\Inbox")}) || mailbox.name.compare("INBOX", Qt::CaseInsensitive) == 0)
            inbox = mailbox.name;
    }
    return inbox;
}

}  // namespace fenro
