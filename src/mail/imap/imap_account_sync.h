#pragma once

#include "mail/imap/imap_inbox_sync.h"
#include "store/records/sync_cursor_data.h"
#include "store/records/sync_result.h"

namespace fenro {

class ImapSession;

// One synchronisation step of every mirrored folder the server has a mailbox
// for, each from its own position in `cursor` (see cursorKey::mailboxes).
// Their outcomes are joined, INBOX's messages first: messages of a mailbox
// other than INBOX are later fetched with that folder as their server state,
// so mail sent or archived elsewhere lands in SENT or ARCHIVE, and a move on
// the server shows as an expunge in one folder and a new message in another.
// A changed UIDVALIDITY of any mailbox resets the whole account. The server's
// mailboxes are listed afresh at every step.
SyncResult synchronizeAccount(ImapSession& session, const SyncCursorData& cursor, const ImapSyncLimits& limits);

}  // namespace fenro
