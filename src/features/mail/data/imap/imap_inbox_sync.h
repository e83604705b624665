#pragma once

#include "features/mail/domain/sync_cursor_data.h"
#include "features/mail/domain/sync_result.h"

#include <QtGlobal>

#include <optional>

namespace fenro {

class ImapSession;

// The first UID to look at: on the very first sync (no stored UIDVALIDITY)
// the last 50 UID numbers below UIDNEXT, never below 1; otherwise the one
// after the highest UID handed out.
qint64 syncWindowStart(std::optional<qint64> storedUidValidity, qint64 highestUid, qint64 uidNext);

// One synchronisation step of INBOX from `cursor` ("uidValidity",
// "highestUid"): a changed UIDVALIDITY yields a reset counting from 0; otherwise
// the new UIDs in ascending order. Deletions on the server are not reported.
SyncResult synchronizeInbox(ImapSession& session, const SyncCursorData& cursor);

}  // namespace fenro
