/*
 * Moves, expunges, searches and creates through libetpan, with check throwing on each refused
 * command. Apart from creating a mailbox, everything here acts on the mailbox currently selected,
 * so the caller has to select the right one first.
 */
#include "features/mail/data/imap/imap_move.h"

#include "features/mail/data/imap/imap_connection.h"
#include "features/mail/data/imap/imap_uid_set.h"

namespace fenro {

void moveMessages(const ImapConnection& connection, const std::vector<qint64>& uids, const QByteArray& target)
{
    // IMAP UIDs are 32-bit numbers, so narrowing keeps their value. The temporary set lives until
    // the whole call statement ends, long enough for the raw pointer.
    const std::vector<uint32_t> moved(uids.begin(), uids.end());
    connection.check(mailimap_uid_move(connection.client(), uidSet(moved).get(), target.constData()),
                     QStringLiteral("UID MOVE"));
}

void expungeDeleted(const ImapConnection& connection)
{
    connection.check(mailimap_expunge(connection.client()), QStringLiteral("EXPUNGE"));
}

std::vector<qint64> searchByMessageId(const ImapConnection& connection, const QString& rfcMessageId)
{
    const QByteArray id = commandArgument(rfcMessageId, QStringLiteral("The Message-ID"));
    // The key takes ownership of both strings and releases them with free, hence the strdup
    // copies.
    mailimap_search_key* key = mailimap_search_key_new_header(strdup("Message-ID"), strdup(id.constData()));
    clist* found = nullptr;
    const int code = mailimap_uid_search(connection.client(), nullptr, key, &found);
    // Freed before the code is checked, because check may throw and the key would leak.
    mailimap_search_key_free(key);
    connection.check(code, QStringLiteral("UID SEARCH"));
    std::vector<qint64> uids;
    // The list holds pointers to 32-bit UIDs owned by the result, so the values are copied out
    // before it is freed.
    for (clistiter* it = clist_begin(found); it != nullptr; it = clist_next(it))
        uids.push_back(*static_cast<const uint32_t*>(clist_content(it)));
    mailimap_search_result_free(found);
    return uids;
}

void createMailbox(const ImapConnection& connection, const QByteArray& name)
{
    connection.check(mailimap_create(connection.client(), name.constData()), QStringLiteral("CREATE"));
}

}  // namespace fenro
