#include "mail/imap/imap_inbox_sync.h"

#include "mail/imap/imap_fetch.h"
#include "mail/imap/imap_mirrored_folders.h"
#include "mail/imap/imap_session.h"

#include <algorithm>

namespace fenro {

namespace {

std::optional<qint64> storedInteger(const SyncCursorData& cursor, const char* key)
{
    const auto found = cursor.values.find(key);
    if (found == cursor.values.end() || !found->is_number_integer())
        return std::nullopt;
    return found->get<qint64>();
}

// Ascending by UID, each UID once, none outside [first, last].
std::vector<ImapListedMessage> cleaned(std::vector<ImapListedMessage> listing, qint64 first, qint64 last)
{
    std::erase_if(listing, [&](const ImapListedMessage& message) { return message.uid < first || message.uid > last; });
    std::sort(listing.begin(), listing.end(), [](const auto& a, const auto& b) { return a.uid < b.uid; });
    listing.erase(
        std::unique(listing.begin(), listing.end(), [](const auto& a, const auto& b) { return a.uid == b.uid; }),
        listing.end());
    return listing;
}

// How many of the newest messages of `older` (ascending) one backfill chunk
// takes: at least one, then while count and bytes allow.
std::size_t backfillChunk(const std::vector<ImapListedMessage>& older, const ImapSyncLimits& limits)
{
    std::size_t taken = 0;
    qint64 bytes = 0;
    for (auto it = older.rbegin(); it != older.rend(); ++it) {
        const bool full = static_cast<qint64>(taken) >= limits.backfillCount || bytes + it->size > limits.backfillBytes;
        if (taken > 0 && full)
            break;
        bytes += it->size;
        ++taken;
    }
    return taken;
}

}  // namespace

ImapInboxStep planInboxStep(const ImapCursor& from, bool firstStep, std::vector<ImapListedMessage> newer,
                            ImapNewestListing older, const ImapSyncLimits& limits)
{
    constexpr qint64 highestPossibleUid = 0xffffffffLL;
    newer = cleaned(std::move(newer), from.highestUid + 1, highestPossibleUid);
    // Older mail lies below both ends: a cursor whose lowest UID is above its
    // highest (set back by hand) must not hand out a message twice.
    const std::vector<ImapListedMessage> candidates =
        cleaned(std::move(older.newest), 1, std::min(from.lowestUid, from.highestUid + 1) - 1);
    ImapInboxStep step{.next = from};
    if (!newer.empty())
        step.next.highestUid = newer.back().uid;
    if (firstStep) {
        // The newest go out now; everything below them waits for the backfill.
        const auto window = std::min<std::size_t>(newer.size(), static_cast<std::size_t>(limits.firstWindow));
        const auto firstShown = newer.end() - static_cast<std::ptrdiff_t>(window);
        for (auto it = firstShown; it != newer.end(); ++it)
            step.uids.push_back(it->uid);
        step.olderLeft = static_cast<qint64>(newer.size() - window) + older.below;
        // With nothing shown but mail left (gone before it was listed), the
        // next step is a first step again.
        step.next.lowestUid = window > 0 ? firstShown->uid : (step.olderLeft > 0 ? 0 : 1);
        return step;
    }
    for (const ImapListedMessage& message : newer)
        step.uids.push_back(message.uid);
    const std::size_t taken = backfillChunk(candidates, limits);
    for (std::size_t i = 0; i < taken; ++i)
        step.uids.push_back(candidates[candidates.size() - 1 - i].uid);
    step.olderLeft = older.below + static_cast<qint64>(candidates.size() - taken);
    if (step.next.lowestUid > 1 && step.olderLeft == 0)
        step.next.lowestUid = 1;
    else if (step.next.lowestUid > 1 && taken > 0)
        step.next.lowestUid = candidates[candidates.size() - taken].uid;
    return step;
}

namespace {

std::vector<ServerStateChange> stateChangesOf(const QString& folder,
                                              const std::vector<std::pair<qint64, ImapFlagState>>& flags)
{
    std::vector<ServerStateChange> changes;
    changes.reserve(flags.size());
    for (const auto& [uid, state] : flags)
        changes.push_back({.remoteId = imapRemoteId({.folder = folder, .uid = uid}),
                           .state = ServerMessageState{.isRead = state.seen, .isStarred = state.flagged}});
    return changes;
}

// Flag changes of the messages handed out before: with CONDSTORE only those
// after the stored mod-sequence, and nothing when it did not move; without
// it every message of the range.
std::vector<ServerStateChange> flagChanges(ImapSession& session, const QString& folder, const ImapCursor& from,
                                           const ImapInboxStatus& status)
{
    if (status.highestModSeq == 0)
        return stateChangesOf(folder, session.flagsBetween(from.lowestUid, from.highestUid, std::nullopt));
    if (from.highestModSeq == 0 || from.highestModSeq == status.highestModSeq)
        return {};
    return stateChangesOf(folder, session.flagsBetween(from.lowestUid, from.highestUid, from.highestModSeq));
}

// The UIDs of the range the server no longer holds: listed only when it
// holds fewer messages there than after the last step.
std::vector<QString> expunged(ImapSession& session, const QString& folder, const ImapCursor& from,
                              qint64 messagesInRange)
{
    std::vector<QString> removed;
    if (messagesInRange == from.knownMessages)
        return removed;
    const std::vector<qint64> held = session.uidsBetween(from.lowestUid, from.highestUid);
    for (qint64 uid = from.lowestUid; uid <= from.highestUid; ++uid) {
        if (!std::binary_search(held.begin(), held.end(), uid))
            removed.push_back(imapRemoteId({.folder = folder, .uid = uid}));
    }
    return removed;
}

}  // namespace

SyncResult synchronizeMailbox(ImapSession& session, const QString& folder, const SyncCursorData& cursor,
                              const ImapSyncLimits& limits)
{
    const ImapInboxStatus status = session.selectFolder(folder);
    const std::optional<qint64> storedValidity = storedInteger(cursor, cursorKey::uidValidity);
    const qint64 highestUid = storedInteger(cursor, cursorKey::highestUid).value_or(0);
    // A cursor from before the backfill: everything up to the highest UID is
    // fetched again (stored messages keep their local state), so no gap stays.
    const qint64 lowestUid = storedInteger(cursor, cursorKey::lowestUid).value_or(highestUid + 1);
    if (storedValidity && *storedValidity != status.uidValidity) {
        const ImapCursor old{.uidValidity = *storedValidity, .highestUid = highestUid, .lowestUid = lowestUid};
        return SyncResult{.cursor = old.advance(status.uidValidity).cursor.toCursorData(), .reset = true};
    }
    const ImapCursor from{.uidValidity = status.uidValidity,
                          .highestUid = highestUid,
                          .lowestUid = lowestUid,
                          .knownMessages = storedInteger(cursor, cursorKey::knownMessages).value_or(-1),
                          .highestModSeq = storedInteger(cursor, cursorKey::highestModSeq).value_or(0)};
    // Also the step after a reset, whose cursor has no lowest UID yet.
    const bool firstStep = !storedValidity || lowestUid == 0;
    // New mail is listed from the highest UID on, whatever UIDNEXT claims. A
    // first step lists only the newest it shows and counts the rest, so the
    // inbox fills as fast however large the mailbox is.
    std::vector<ImapListedMessage> newer;
    ImapNewestListing older;
    if (firstStep) {
        ImapNewestListing newest = session.newestFrom(highestUid + 1, limits.firstWindow);
        newer = std::move(newest.newest);
        older.below = newest.below;
    } else {
        newer = session.listMessagesFrom(highestUid + 1);
        if (lowestUid > 1)
            older = session.newestBelow(std::min(lowestUid, highestUid + 1), limits.backfillCount);
    }
    ImapInboxStep step = planInboxStep(from, firstStep, std::move(newer), std::move(older), limits);

    SyncResult result{.hasMore = step.olderLeft > 0};
    if (!firstStep && from.lowestUid <= from.highestUid) {
        // Everything the server holds outside the range was listed above.
        const auto listed = static_cast<qint64>(step.uids.size()) + step.olderLeft;
        result.removedIds = expunged(session, folder, from, status.messages - listed);
        result.stateChanges = flagChanges(session, folder, from, status);
    }
    const qint64 total = std::max(status.messages, step.olderLeft);
    result.progress = SyncProgress{.stored = total - step.olderLeft, .total = total};
    step.next.knownMessages = total - step.olderLeft;
    step.next.highestModSeq = status.highestModSeq;
    result.cursor = step.next.toCursorData();
    for (qint64 uid : step.uids)
        result.changedIds.push_back(imapRemoteId({.folder = folder, .uid = uid}));
    return result;
}

}  // namespace fenro
