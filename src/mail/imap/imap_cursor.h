#pragma once

#include "store/records/sync_cursor_data.h"
#include "mail/provider/sync_cursor_keys.h"

#include <QtGlobal>

namespace fenro {

struct ImapAdvance;

// The IMAP synchronisation position: the mailbox's UIDVALIDITY, the highest
// UID handed out under it and the lowest UID the backfill of older mail has
// reached. Every UID in [lowestUid, highestUid] has been handed out, so a
// backfill resumed from here leaves no gap. `knownMessages` counts the
// server's messages in that range and `highestModSeq` is the mailbox's
// HIGHESTMODSEQ (0 without CONDSTORE), both as of the last step: the next
// step looks for flag changes and expunges only when they moved.
struct ImapCursor {
    qint64 uidValidity = 0;
    qint64 highestUid = 0;
    qint64 lowestUid = 0;
    qint64 knownMessages = 0;
    qint64 highestModSeq = 0;

    // The position after the server reported another UIDVALIDITY: every UID
    // known so far is void, so counting starts again at 0.
    ImapAdvance advance(qint64 serverUidValidity) const;

    SyncCursorData toCursorData() const
    {
        SyncCursorData data;
        data.values[cursorKey::uidValidity] = uidValidity;
        data.values[cursorKey::highestUid] = highestUid;
        data.values[cursorKey::lowestUid] = lowestUid;
        data.values[cursorKey::knownMessages] = knownMessages;
        data.values[cursorKey::highestModSeq] = highestModSeq;
        return data;
    }

    bool operator==(const ImapCursor&) const = default;
};

// The result of ImapCursor::advance.
struct ImapAdvance {
    ImapCursor cursor{};

    bool operator==(const ImapAdvance&) const = default;
};

inline ImapAdvance ImapCursor::advance(qint64 serverUidValidity) const
{
    return ImapAdvance{.cursor = ImapCursor{.uidValidity = serverUidValidity}};
}

}  // namespace fenro
