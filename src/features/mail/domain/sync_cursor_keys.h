#pragma once

// The keys each provider kind keeps in its SyncCursorData map.
namespace fenro::cursorKey {

// Gmail: the history id (text) the next history listing starts from.
inline constexpr const char* historyId = "historyId";
// Graph: the absolute URL (text) of the next delta query.
inline constexpr const char* deltaLink = "deltaLink";
// IMAP: the UIDVALIDITY of INBOX at the last sync (integer).
inline constexpr const char* uidValidity = "uidValidity";
// IMAP: the highest UID handed out so far (integer, 0 when none).
inline constexpr const char* highestUid = "highestUid";
// IMAP: the lowest UID the backfill of older mail has stored (integer; 1 once
// the whole mailbox is stored, missing on a cursor written before backfill).
inline constexpr const char* lowestUid = "lowestUid";
// IMAP: the number of INBOX messages in [lowestUid, highestUid] (integer).
inline constexpr const char* knownMessages = "knownMessages";
// IMAP: HIGHESTMODSEQ of INBOX at the last sync (integer, 0 without CONDSTORE).
inline constexpr const char* highestModSeq = "highestModSeq";

}  // namespace fenro::cursorKey
