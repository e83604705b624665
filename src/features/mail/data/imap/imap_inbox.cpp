#include "features/mail/data/imap/imap_inbox.h"

#include "features/mail/data/imap/imap_connection.h"
#include "features/mail/data/imap/imap_fetch.h"

#include <libetpan/libetpan.h>

#include <algorithm>

namespace fenro {

ImapInboxStatus selectMailbox(const ImapConnection& connection, const QByteArray& mailbox)
{
    connection.check(mailimap_select(connection.client(), mailbox.constData()), QStringLiteral("SELECT"));
    const mailimap_selection_info* info = connection.client()->imap_selection_info;
    ImapInboxStatus status;
    if (info != nullptr) {
        status.uidValidity = info->sel_uidvalidity;
        if (info->sel_uidnext != 0)
            status.uidNext = info->sel_uidnext;
    }
    return status;
}

std::vector<qint64> uidsInRange(const ImapConnection& connection, qint64 from, qint64 to)
{
    std::vector<qint64> uids;
    if (from >= to)
        return uids;
    for (qint64 uid : fetchUids(connection, from, to - 1)) {
        // A server may answer a range above its last UID with the last
        // message; keep only what was asked for.
        if (uid >= from && uid < to)
            uids.push_back(uid);
    }
    std::sort(uids.begin(), uids.end());
    uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
    return uids;
}

}  // namespace fenro
