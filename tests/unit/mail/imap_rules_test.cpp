/*
 * Checks rules for IMAP and mail headers without a server or a store: tables of inputs go through
 * one function at a time. They cover which UIDs an inbox step fetches and the cursor it leaves,
 * thread ids, special mailboxes found by attribute or name, mailbox name decoding, media types and
 * remote ids. The tests share no state, so a table can grow without touching the others.
 */
#include "core/text_exception.h"
#include "mail/imap/imap_inbox_sync.h"
#include "mail/imap/imap_mirrored_folders.h"
#include "mail/imap/imap_smtp_provider.h"
#include "mail/imap/imap_mailbox_name.h"
#include "mail/imap/imap_special_use.h"
#include "mail/conversations/header_thread_id.h"
#include "mime/in_reply_to.h"
#include "mime/media_type.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

// Gives every message the same size. At the default of 100 bytes two fit under the 250-byte limit
// used below, so the count ends a chunk unless a row sets a larger size.
std::vector<ImapListedMessage> listed(std::initializer_list<qint64> uids, qint64 size = 100)
{
    std::vector<ImapListedMessage> messages;
    for (qint64 uid : uids)
        messages.push_back({.uid = uid, .size = size});
    return messages;
}

// A cursor keeps the range already covered: mail above highestUid is new, mail below lowestUid is
// still to be backfilled, and lowestUid 1 means nothing older is left. New mail is fetched in
// ascending order, older mail in descending order.
TEST(ImapInboxStep, NewMailFirstThenOlderMailNewestFirstWithinCountAndBytes)
{
    // Small enough to trace by hand. firstWindow 3 turns 2, 5, 7, 8, 9 into 7, 8, 9 with two left;
    // backfillCount 2 takes 6 and 5 out of 2, 5, 6; with 200-byte messages backfillBytes 250 stops
    // after one.
    const ImapSyncLimits limits{.firstWindow = 3, .backfillCount = 2, .backfillBytes = 250};
    struct Case {
        const char* what;
        ImapCursor from;
        bool firstStep;
        std::vector<ImapListedMessage> newer;
        // newest holds the older messages that were listed, below the number under them that
        // weren't. Both count as left: from 6, 7, 8 with 40 below, 8 and 7 are taken, and 6 plus
        // the 40 give 41.
        ImapNewestListing older;
        ImapInboxStep step;
    };
    // With highestUid 9 and lowestUid 4, newer 9, 12, 12, 10 becomes 10, 12, since 9 is known; of
    // the older 3, 3, 4, 8 only 3 lies below 4. With highestUid 0 and lowestUid 40, none of 1, 2,
    // 39 counts as older, so 1 and 2 are fetched once, as new mail. A step that gets no UIDs while
    // below is 5 must not mark the mailbox complete: lowestUid stays at 9, or at 0 on a first
    // step.
    const std::vector<Case> cases{
        {"first step shows the newest window, the rest waits", {.uidValidity = 9}, true, listed({2, 5, 7, 8, 9}), {},
         {.uids = {7, 8, 9}, .next = {.uidValidity = 9, .highestUid = 9, .lowestUid = 7}, .olderLeft = 2}},
        {"first step on an empty mailbox is complete", {.uidValidity = 9}, true, {}, {},
         {.uids = {}, .next = {.uidValidity = 9, .highestUid = 0, .lowestUid = 1}, .olderLeft = 0}},
        {"a first step counts the mail under the newest it listed", {.uidValidity = 9}, true, listed({7, 8, 9}),
         {.below = 40}, {.uids = {7, 8, 9}, .next = {.uidValidity = 9, .highestUid = 9, .lowestUid = 7}, .olderLeft = 40}},
        {"a first step whose listed mail went meanwhile is taken again", {.uidValidity = 9}, true, {}, {.below = 5},
         {.uids = {}, .next = {.uidValidity = 9, .highestUid = 0, .lowestUid = 0}, .olderLeft = 5}},
        {"new mail ascending, then a chunk of older mail descending",
         {.uidValidity = 9, .highestUid = 9, .lowestUid = 7}, false, listed({10, 11}), {.newest = listed({2, 5, 6})},
         {.uids = {10, 11, 6, 5}, .next = {.uidValidity = 9, .highestUid = 11, .lowestUid = 5}, .olderLeft = 1}},
        {"the last older message completes the backfill",
         {.uidValidity = 9, .highestUid = 11, .lowestUid = 5}, false, {}, {.newest = listed({2})},
         {.uids = {2}, .next = {.uidValidity = 9, .highestUid = 11, .lowestUid = 1}, .olderLeft = 0}},
        {"a complete mailbox lists nothing older", {.uidValidity = 9, .highestUid = 11, .lowestUid = 1}, false, {}, {},
         {.uids = {}, .next = {.uidValidity = 9, .highestUid = 11, .lowestUid = 1}, .olderLeft = 0}},
        {"bytes end the chunk before the count does", {.uidValidity = 9, .highestUid = 9, .lowestUid = 9}, false, {},
         {.newest = listed({3, 4, 5}, 200)},
         {.uids = {5}, .next = {.uidValidity = 9, .highestUid = 9, .lowestUid = 5}, .olderLeft = 2}},
        {"a message larger than the chunk still goes alone", {.uidValidity = 9, .highestUid = 9, .lowestUid = 9},
         false, {}, {.newest = listed({4}, 50'000'000)},
         {.uids = {4}, .next = {.uidValidity = 9, .highestUid = 9, .lowestUid = 1}, .olderLeft = 0}},
        {"a lowest UID above the highest lists older mail only below the highest",
         {.uidValidity = 9, .highestUid = 0, .lowestUid = 40}, false, listed({1, 2}), {.newest = listed({1, 2, 39})},
         {.uids = {1, 2}, .next = {.uidValidity = 9, .highestUid = 2, .lowestUid = 1}, .olderLeft = 0}},
        {"repeats, the old last message and UIDs outside the range are dropped",
         {.uidValidity = 9, .highestUid = 9, .lowestUid = 4}, false, listed({9, 12, 12, 10}), {.newest = listed({3, 3, 4, 8})},
         {.uids = {10, 12, 3}, .next = {.uidValidity = 9, .highestUid = 12, .lowestUid = 1}, .olderLeft = 0}},
        {"mail below the listed newest is left for later steps", {.uidValidity = 9, .highestUid = 9, .lowestUid = 9},
         false, {}, {.newest = listed({6, 7, 8}), .below = 40},
         {.uids = {8, 7}, .next = {.uidValidity = 9, .highestUid = 9, .lowestUid = 7}, .olderLeft = 41}},
        {"the newest expunged before their sizes were read keep the lowest UID",
         {.uidValidity = 9, .highestUid = 9, .lowestUid = 9}, false, {}, {.newest = {}, .below = 5},
         {.uids = {}, .next = {.uidValidity = 9, .highestUid = 9, .lowestUid = 9}, .olderLeft = 5}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(planInboxStep(c.from, c.firstStep, c.newer, c.older, limits), c.step) << c.what;
}

TEST(HeaderThreadId, ReferencesRootThenInReplyToThenOwnId)
{
    struct Case {
        std::vector<QString> references;
        std::optional<QString> inReplyTo;
        std::optional<QString> messageId;
        std::optional<QString> thread;
    };
    // Each row drops the strongest source of the one before. The first entry of References wins
    // because it names the root, which replies further down share, while the parent differs from
    // reply to reply. With no id at all there is no thread id either.
    const std::vector<Case> cases{
        {{"<root@x>", "<parent@x>"}, "<parent@x>", "<me@x>", "<root@x>"},
        {{}, "<parent@x>", "<me@x>", "<parent@x>"},
        {{}, std::nullopt, "<me@x>", "<me@x>"},
        {{}, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(threadIdFromHeaders(c.references, c.inReplyTo, c.messageId), c.thread)
            << c.messageId.value_or(QStringLiteral("none")).toStdString();
}

TEST(InReplyTo, FirstIdOfTheHeaderFieldOnly)
{
    // The field may be folded, in any letter case and surrounded by words; the first id in angle
    // brackets counts. An id after the blank line belongs to the body, and the field name has to
    // match in full, so X-In-Reply-To gives nothing.
    const std::vector<std::pair<QByteArray, std::optional<QString>>> cases{
        {"From: a@x\r\nIn-Reply-To: <p@x>\r\n\r\nbody", "<p@x>"},
        {"in-reply-to:\r\n\t<folded@x> (comment)\r\nSubject: s\r\n\r\n", "<folded@x>"},
        {"In-Reply-To: Your message of Monday <m@x>\n\n", "<m@x>"},
        {"Subject: s\r\n\r\nIn-Reply-To: <in-body@x>\r\n", std::nullopt},
        {"In-Reply-To: no id here\r\n\r\n", std::nullopt},
        {"X-In-Reply-To: <other@x>\r\n\r\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [raw, id] : cases)
        EXPECT_EQ(inReplyToOf(raw), id) << raw.constData();
}

TEST(ImapSpecialUse, FindsMailboxesByAttributeWithoutLetterCaseAtAnyLevel)
{
    // INBOX.Deleted and Other both carry the Trash attribute, in different letter case, and the
    // one listed first is taken. INBOX.Old.Archive has no attribute and is found by its last name
    // part, two levels down.
    const std::vector<ImapMailbox> mailboxes{
        {.name = "INBOX", .attributes = {"\\HasChildren"}, .delimiter = '.'},
        {.name = "INBOX.Deleted", .attributes = {"\\TRASH"}, .delimiter = '.'},
        {.name = "INBOX.Bulk", .attributes = {"\\spam"}, .delimiter = '.'},
        {.name = "INBOX.Old.Archive", .attributes = {}, .delimiter = '.'},
        {.name = "Other", .attributes = {"\\Trash"}, .delimiter = '.'},
    };
    EXPECT_EQ(findTrash(mailboxes), "INBOX.Deleted");
    EXPECT_EQ(findJunk(mailboxes), "INBOX.Bulk");
    EXPECT_EQ(findArchive(mailboxes), "INBOX.Old.Archive");
    EXPECT_EQ(findInbox(mailboxes), "INBOX");

    const std::vector<ImapMailbox> bare{{.name = "inbox"}, {.name = "Archived"}, {.name = "All", .attributes = {"\\Archive"}}};
    EXPECT_FALSE(findTrash(bare));
    EXPECT_FALSE(findJunk(bare));
    EXPECT_EQ(findArchive(bare), "All");
    EXPECT_EQ(findInbox(bare), "inbox");
}

// A server that marks no special mailbox: each is found by the name mail
// programs give it, in the common languages, below an "INBOX." namespace too.
TEST(ImapSpecialUse, WithoutAttributesEachRoleIsFoundByItsCommonNames)
{
    const auto dotted = [](const char* name, std::vector<QString> attributes = {}) {
        return ImapMailbox{.name = name, .attributes = std::move(attributes), .delimiter = '.'};
    };
    const struct {
        const char* server;
        std::vector<ImapMailbox> mailboxes;
        // Expected results are positional, so the rows must keep this order. An empty one means
        // that no mailbox may be chosen for the role. Names come back in the server's encoded
        // form, as in INBOX.Entw&APw-rfe.
        std::optional<QByteArray> trash, junk, sent, archive, drafts;
    } cases[] = {
        {"English with a namespace",
         {dotted("INBOX"), dotted("INBOX.Trash"), dotted("INBOX.Spam"), dotted("INBOX.Sent Messages"),
          dotted("INBOX.Archives"), dotted("INBOX.Drafts")},
         "INBOX.Trash", "INBOX.Spam", "INBOX.Sent Messages", "INBOX.Archives", "INBOX.Drafts"},
        {"Exchange",
         {dotted("INBOX"), dotted("Deleted Items"), dotted("Junk E-mail"), dotted("Sent Items"), dotted("Drafts")},
         "Deleted Items", "Junk E-mail", "Sent Items", std::nullopt, "Drafts"},
        {"German, names in modified UTF-7",
         {dotted("INBOX"), dotted("INBOX.Papierkorb"), dotted("INBOX.Gesendet"), dotted("INBOX.Entw&APw-rfe"),
          dotted("INBOX.Archiv")},
         "INBOX.Papierkorb", std::nullopt, "INBOX.Gesendet", "INBOX.Archiv", "INBOX.Entw&APw-rfe"},
        {"French", {dotted("INBOX"), dotted("INBOX.Corbeille"), dotted("INBOX.Envoy&AOk-s")},
         "INBOX.Corbeille", std::nullopt, "INBOX.Envoy&AOk-s", std::nullopt, std::nullopt},
        {"Spanish and Italian side by side", {dotted("Papelera"), dotted("Cestino")}, "Papelera", std::nullopt,
         std::nullopt, std::nullopt, std::nullopt},
        {"the more common name wins, whatever the order",
         {dotted("INBOX.Deleted Messages"), dotted("INBOX.Trash"), dotted("INBOX.All Mail"), dotted("INBOX.Archive")},
         "INBOX.Trash", std::nullopt, std::nullopt, "INBOX.Archive", std::nullopt},
        {"an attribute beats any name",
         {dotted("INBOX.Trash"), dotted("INBOX.Bin", {"\\Trash"})}, "INBOX.Bin", std::nullopt, std::nullopt,
         std::nullopt, std::nullopt},
        {"a folder that cannot hold mail is not taken",
         {dotted("INBOX.Trash", {"\\Noselect"}), dotted("INBOX.Deleted")}, "INBOX.Deleted", std::nullopt,
         std::nullopt, std::nullopt, std::nullopt},
        {"a user folder that only resembles a name", {dotted("INBOX.Trash bins"), dotted("INBOX.Sentinel")},
         std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(findTrash(each.mailboxes), each.trash) << each.server;
        EXPECT_EQ(findJunk(each.mailboxes), each.junk) << each.server;
        EXPECT_EQ(findSent(each.mailboxes), each.sent) << each.server;
        EXPECT_EQ(findArchive(each.mailboxes), each.archive) << each.server;
        EXPECT_EQ(findMailbox(each.mailboxes, MailboxRole::drafts), each.drafts) << each.server;
    }
}

TEST(ImapMailboxName, DecodesModifiedUtf7AndKeepsWhatIsMalformed)
{
    // "&-" stands for a plain ampersand; otherwise "&" and "-" enclose base64 with a comma where
    // the usual alphabet has a slash. "&AMk" is never closed, and the two characters in "&AM-"
    // hold 12 bits, less than one UTF-16 unit, so both names are kept as they are.
    const std::pair<QByteArray, QString> cases[] = {
        {"INBOX", "INBOX"},
        {"Entw&APw-rfe", QString::fromUtf16(u"Entwürfe")},
        {"&AMk-l&AOk-ments supprim&AOk-s", QString::fromUtf16(u"Éléments supprimés")},
        {"&BB4EQgQ,BEAEMAQyBDsENQQ9BD0ESwQ1-", QString::fromUtf16(u"Отправленные")},
        {"Tom &- Jerry", "Tom & Jerry"},
        {"open &AMk", "open &AMk"},
        {"odd &AM-", "odd &AM-"},
    };
    for (const auto& [name, text] : cases)
        EXPECT_EQ(decodeMailboxName(name), text) << name.constData();
}

TEST(MediaType, ComesFromTheLastExtension)
{
    // Only the part after the last dot counts, in any letter case: archive.tar.gz is judged by gz.
    // A missing, empty or unknown extension falls back to application/octet-stream.
    const std::vector<std::pair<QString, QString>> cases{
        {"report", "application/octet-stream"}, {"report.", "application/octet-stream"},
        {"photo.JPG", "image/jpeg"},            {"archive.tar.gz", "application/gzip"},
        {"notes.txt", "text/plain"},            {"weird.xyz", "application/octet-stream"},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(mediaTypeForFileName(name), type) << name.toStdString();
}

// INBOX keeps its bare UIDs; the other mirrored mailboxes name their folder.
TEST(ImapMessageRef, RemoteIdsNameAMirroredFolderAndAUid)
{
    // 4294967295 is 2^32 - 1, the largest UID a 32-bit IMAP number can hold; one more is refused
    // below.
    const std::vector<std::pair<QString, ImapMessageRef>> valid{
        {"42", {.folder = "INBOX", .uid = 42}},
        {"4294967295", {.folder = "INBOX", .uid = 4294967295LL}},
        {"SENT:7", {.folder = "SENT", .uid = 7}},
        {"ARCHIVE:1", {.folder = "ARCHIVE", .uid = 1}},
        {"TRASH:900", {.folder = "TRASH", .uid = 900}},
    };
    for (const auto& [remoteId, ref] : valid) {
        EXPECT_EQ(imapMessageRef(remoteId), ref) << remoteId.toStdString();
        EXPECT_EQ(imapRemoteId(ref), remoteId);
    }
    // INBOX:3 is refused because an INBOX message is written as a bare UID; a second spelling
    // would give one message two ids. The others cover zero and signed UIDs, stray characters, a
    // non-ASCII digit, overflow, folders that aren't mirrored, wrong letter case and missing or
    // extra parts.
    for (const char* bad : {"", "0", "-3", "+3", " 3", "3a", "4294967296", "１", "INBOX:3", "JUNK:3", "SNOOZED:3",
                            "sent:3", "SENT:", "SENT:0", ":3", "SENT:3:4"})
        EXPECT_THROW(imapMessageRef(QString::fromUtf8(bad)), TextException) << bad;
}

}  // namespace
}  // namespace fenro
