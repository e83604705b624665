/*
 * Moves, removes and finds messages of the selected mailbox by UID, and creates mailboxes. A move
 * uses MOVE where the server has it, and otherwise copies the messages and hands the originals to
 * expungeOnly.
 */
#include "mail/imap/imap_move.h"

#include "mail/imap/imap_capability.h"
#include "mail/imap/imap_connection.h"
#include "mail/imap/imap_fetch.h"
#include "mail/imap/imap_flags.h"
#include "mail/imap/imap_uid_set.h"
#include "mime/mime_message_parser.h"

namespace fenro {

namespace {

ImapUidSet uidSetOf(const std::vector<qint64>& uids)
{
    // Narrows each UID to 32 bits, so callers must pass real UIDs.
    return uidSet(std::vector<uint32_t>(uids.begin(), uids.end()));
}

// The server answered the command with NO or BAD: the connection is fine.
bool refused(int code)
{
    return code != MAILIMAP_ERROR_STREAM && code != MAILIMAP_ERROR_PARSE && code != MAILIMAP_ERROR_MEMORY;
}

}  // namespace

void moveMessages(const ImapConnection& connection, const std::vector<qint64>& uids, const QByteArray& target)
{
    if (serverHas(connection, "MOVE")) {
        const int code = mailimap_uid_move(connection.client(), uidSetOf(uids).get(), target.constData());
        if (code == MAILIMAP_NO_ERROR)
            return;
        // A refused MOVE falls through to copying; after a stream, parse or memory error no
        // further command is tried.
        if (!refused(code))
            connection.check(code, QStringLiteral("UID MOVE"));
    }
    // Checked before the originals are flagged, so a failed copy does not cost the messages.
    connection.check(mailimap_uid_copy(connection.client(), uidSetOf(uids).get(), target.constData()),
                     QStringLiteral("UID COPY"));
    expungeOnly(connection, uids);
}

void expungeOnly(const ImapConnection& connection, const std::vector<qint64>& uids)
{
    for (qint64 uid : uids)
        storeFlag(connection, uid, ImapFlag::deleted, true);
    // Without UIDPLUS the messages stay flagged \Deleted: a plain EXPUNGE would also remove
    // messages others had flagged.
    if (serverHas(connection, "UIDPLUS"))
        connection.check(mailimap_uid_expunge(connection.client(), uidSetOf(uids).get()),
                         QStringLiteral("UID EXPUNGE"));
}

std::vector<qint64> searchByMessageId(const ImapConnection& connection, const QString& rfcMessageId)
{
    const QByteArray id = commandArgument(rfcMessageId, QStringLiteral("The Message-ID"));
    const std::vector<qint64> candidates =
        searchUids(connection, mailimap_search_key_new_header(strdup("Message-ID"), strdup(id.constData())));
    std::vector<qint64> exact;
    for (const auto& [uid, header] : fetchMessageIdHeaders(connection, candidates)) {
        if (parseMimeMessage(header + "\r\n").rfcMessageId == rfcMessageId)
            exact.push_back(uid);
    }
    return exact;
}

void createMailbox(const ImapConnection& connection, const QByteArray& name)
{
    // The name goes out as given, so it must already be in IMAP's spelling.
    connection.check(mailimap_create(connection.client(), name.constData()), QStringLiteral("CREATE"));
}

}  // namespace fenro
