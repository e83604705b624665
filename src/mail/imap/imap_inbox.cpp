/*
 * Selects a mailbox and turns what the server reported into an ImapInboxStatus, keeping the
 * defaults for what it left out.
 */
#include "mail/imap/imap_inbox.h"

#include "mail/imap/imap_capability.h"
#include "mail/imap/imap_connection.h"

#include <libetpan/libetpan.h>

namespace fenro {

ImapInboxStatus selectMailbox(const ImapConnection& connection, const QByteArray& mailbox)
{
    ImapInboxStatus status;
    if (serverHas(connection, "CONDSTORE")) {
        uint64_t highestModSeq = 0;
        connection.check(mailimap_select_condstore(connection.client(), mailbox.constData(), &highestModSeq),
                         QStringLiteral("SELECT"));
        // Without CONDSTORE this stays 0, which flagChanges takes as the sign to read the flags of
        // the whole range.
        status.highestModSeq = static_cast<qint64>(highestModSeq);
    } else {
        connection.check(mailimap_select(connection.client(), mailbox.constData()), QStringLiteral("SELECT"));
    }
    const mailimap_selection_info* info = connection.client()->imap_selection_info;
    if (info != nullptr) {
        status.uidValidity = info->sel_uidvalidity;
        status.messages = info->sel_exists;
        // A 0 here means no UIDNEXT was reported; uidNext then keeps its default of 1.
        if (info->sel_uidnext != 0)
            status.uidNext = info->sel_uidnext;
    }
    return status;
}

}  // namespace fenro
