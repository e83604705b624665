/*
 * Finds the INBOX messages that are new since the stored cursor and returns them with the cursor
 * for the next step. INBOX is selected first, because its UIDVALIDITY decides whether the stored
 * highest UID still means anything.
 */
#include "features/mail/data/imap/imap_inbox_sync.h"

#include "features/mail/data/imap/imap_session.h"
#include "features/mail/domain/imap_cursor.h"

#include <algorithm>

namespace fenro {

namespace {

constexpr qint64 firstSyncWindow = 50;

std::optional<qint64> storedInteger(const SyncCursorData& cursor, const char* key)
{
    // A missing or non-integer value reads as not stored; for the UIDVALIDITY that leads to a
    // first sync.
    const auto found = cursor.values.find(key);
    if (found == cursor.values.end() || !found->is_number_integer())
        return std::nullopt;
    return found->get<qint64>();
}

}  // namespace

qint64 syncWindowStart(std::optional<qint64> storedUidValidity, qint64 highestUid, qint64 uidNext)
{
    // With UIDNEXT 200 a first sync starts at 150 and covers UIDs 150 to 199; with UIDNEXT 20 it
    // starts at 1. Gaps in the numbering mean fewer than 50 messages may be found.
    if (!storedUidValidity)
        return std::max<qint64>(1, uidNext - firstSyncWindow);
    return highestUid + 1;
}

SyncResult synchronizeInbox(ImapSession& session, const SyncCursorData& cursor)
{
    const ImapInboxStatus status = session.selectInbox();
    const std::optional<qint64> storedValidity = storedInteger(cursor, cursorKey::uidValidity);
    const qint64 highestUid = storedInteger(cursor, cursorKey::highestUid).value_or(0);
    // Under a new UIDVALIDITY the old UIDs may name other messages, so the step returns before
    // listing anything and reports no changed ids.
    if (storedValidity && *storedValidity != status.uidValidity) {
        const ImapCursor old{.uidValidity = *storedValidity, .highestUid = highestUid};
        return SyncResult{.cursor = old.advance(status.uidValidity).cursor.toCursorData(), .reset = true};
    }
    const std::vector<qint64> uids =
        session.uidsInRange(syncWindowStart(storedValidity, highestUid, status.uidNext), status.uidNext);
    // The UIDs ascend, so the last is the highest. When nothing is new the old value is kept, so
    // the position does not fall back.
    const ImapCursor next{.uidValidity = status.uidValidity, .highestUid = uids.empty() ? highestUid : uids.back()};
    SyncResult result{.cursor = next.toCursorData()};
    for (qint64 uid : uids)
        result.changedIds.push_back(QString::number(uid));
    return result;
}

}  // namespace fenro
