#pragma once

#include "mail/imap/imap_cursor.h"
#include "store/records/sync_cursor_data.h"
#include "store/records/sync_result.h"

#include <QString>
#include <QtGlobal>

#include <vector>

namespace fenro {

class ImapSession;

// One message as a UID listing reports it.
struct ImapListedMessage {
    qint64 uid = 0;
    qint64 size = 0;

    bool operator==(const ImapListedMessage&) const = default;
};

// The newest messages of a UID range, listed with their sizes, and how many
// more of the range the server holds below them.
struct ImapNewestListing {
    std::vector<ImapListedMessage> newest{};
    qint64 below = 0;
};

// How much one synchronisation step takes.
struct ImapSyncLimits {
    // Newest messages handed out by the very first step, so the inbox fills
    // at once.
    qint64 firstWindow = 50;
    // Older messages one backfill step hands out at most, by count and by
    // their total size; a single larger message still goes alone.
    qint64 backfillCount = 2000;
    qint64 backfillBytes = 32LL * 1024 * 1024;
};

// What one step hands out and where the next one starts.
struct ImapInboxStep {
    // New mail ascending, then older mail newest first.
    std::vector<qint64> uids{};
    ImapCursor next{};
    // Older messages still waiting for the backfill.
    qint64 olderLeft = 0;

    bool operator==(const ImapInboxStep&) const = default;
};

// The step from `from` given the listing of the messages above its highest
// UID (`newer`) and of the newest below its lowest (`older`), in any order
// and possibly with repeats. On the first step (no cursor yet, or just reset)
// only the newest `firstWindow` of `newer` go out, the rest and the
// `older.below` messages under them are left to the backfill. Later steps
// hand out all new mail and one backfill chunk below `lowestUid`.
ImapInboxStep planInboxStep(const ImapCursor& from, bool firstStep, std::vector<ImapListedMessage> newer,
                            ImapNewestListing older, const ImapSyncLimits& limits);

// One synchronisation step of a mirrored folder's mailbox (selected here)
// from `cursor`: a changed UIDVALIDITY yields a reset counting from 0;
// otherwise the planned messages, the flag changes and expunges of those
// handed out before, `hasMore` while older mail is left, and how much of the
// mailbox is stored. Remote ids are those of imapRemoteId.
SyncResult synchronizeMailbox(ImapSession& session, const QString& folder, const SyncCursorData& cursor,
                              const ImapSyncLimits& limits);

}  // namespace fenro
