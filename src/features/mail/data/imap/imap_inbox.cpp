/*
 * Selects a mailbox and reports the UID state the server gave for it; a refused SELECT throws. The
 * mailbox stays selected on the connection, and later UID commands refer to it.
 */
#include "features/mail/data/imap/imap_inbox.h"

#include "features/mail/data/imap/imap_connection.h"

#include <libetpan/libetpan.h>

namespace fenro {

ImapInboxStatus selectMailbox(const ImapConnection& connection, const QByteArray& mailbox)
{
    connection.check(mailimap_select(connection.client(), mailbox.constData()), QStringLiteral("SELECT"));
    const mailimap_selection_info* info = connection.client()->imap_selection_info;
    ImapInboxStatus status;
    if (info != nullptr) {
        status.uidValidity = info->sel_uidvalidity;
        status.messages = info->sel_exists;
        // UIDs start at 1, so 0 means the server sent no UIDNEXT and the default of 1 stays.
        if (info->sel_uidnext != 0)
            status.uidNext = info->sel_uidnext;
    }
    return status;
}

}  // namespace fenro
