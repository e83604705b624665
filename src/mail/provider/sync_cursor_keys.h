#pragma once

// The keys each provider kind keeps in its SyncCursorData map.
namespace fenro::cursorKey {

// Gmail: the history id (text) the next history listing starts from.
inline constexpr const char* historyId = "historyId";
// Gmail: the page token (text) of the next page of the whole-mailbox listing;
// absent once the listing is done.
inline constexpr const char* listPageToken = "listPageToken";
// Gmail: the label (text) whose messages the listing is going through, once
// the messages outside Spam and Trash are listed; absent otherwise.
inline constexpr const char* listLabel = "listLabel";
// Graph: the absolute URL (text) of the next delta query of the inbox, as
// older versions kept it.
inline constexpr const char* deltaLink = "deltaLink";
// Graph: per tracked folder's well-known name, the absolute URL (text) of its
// next delta query: a next page while the folder is still being listed, a
// delta link afterwards.
inline constexpr const char* folderLinks = "folderLinks";
// Gmail and Graph: how many messages the whole-mailbox listing has handed out
// (integer), and how many the server counted when it began (integer).
inline constexpr const char* listed = "listed";
inline constexpr const char* total = "total";
// IMAP: per mirrored local folder other than INBOX ("SENT", "ARCHIVE",
// "TRASH"), the cursor of its server mailbox, an object with the keys below;
// INBOX keeps them at the top level.
inline constexpr const char* mailboxes = "mailboxes";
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
