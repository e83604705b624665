#pragma once

#include "features/mail/data/imap/imap_inbox_sync.h"
#include "features/mail/domain/sync_cursor_data.h"
#include "features/mail/domain/sync_result.h"

namespace fenro {

class ImapSession;

// Which mirrored folders one synchronisation step looks at.
enum class ImapSyncScope {
    // Every mirrored folder the server has a mailbox for, the mailboxes
    // listed afresh.
    everyFolder,
    // INBOX alone, the other folders keeping their positions, once every
    // folder has been stepped and no older mail is left to fetch (until then
    // as everyFolder). For the step after IDLE reported a change to INBOX:
    // listing or selecting another mailbox makes a server such as Dovecot
    // read a large INBOX's index anew when it is selected next.
    inboxAlone,
};

// One synchronisation step of the mirrored folders `scope` names, each from
// its own position in `cursor` (see cursorKey::mailboxes). Their outcomes are
// joined, INBOX's messages first: messages of a mailbox other than INBOX are
// later fetched with that folder as their server state, so mail sent or
// archived elsewhere lands in SENT or ARCHIVE, and a move on the server shows
// as an expunge in one folder and a new message in another. A changed
// UIDVALIDITY of any mailbox resets the whole account.
SyncResult synchronizeAccount(ImapSession& session, const SyncCursorData& cursor, const ImapSyncLimits& limits,
                              ImapSyncScope scope = ImapSyncScope::everyFolder);

}  // namespace fenro
