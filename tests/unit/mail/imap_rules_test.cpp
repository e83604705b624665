#include "core/text_exception.h"
#include "features/mail/data/imap/imap_inbox_sync.h"
#include "features/mail/data/imap/imap_smtp_provider.h"
#include "features/mail/data/imap/imap_special_use.h"
#include "parsers/mime/media_type.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

TEST(ImapSyncWindow, FirstSyncLooksAtTheLastFiftyUidNumbers)
{
    struct Case {
        std::optional<qint64> validity;
        qint64 highestUid;
        qint64 uidNext;
        qint64 start;
    };
    for (const Case& c : std::vector<Case>{
             {std::nullopt, 0, 30, 1},
             {std::nullopt, 0, 1000, 950},
             {std::nullopt, 0, 1, 1},
             {7, 0, 1000, 1},
             {7, 41, 42, 42},
         })
        EXPECT_EQ(syncWindowStart(c.validity, c.highestUid, c.uidNext), c.start) << c.uidNext;
}

TEST(ImapSpecialUse, FindsMailboxesByAttributeWithoutLetterCaseAtAnyLevel)
{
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

TEST(MediaType, ComesFromTheLastExtension)
{
    const std::vector<std::pair<QString, QString>> cases{
        {"report", "application/octet-stream"}, {"report.", "application/octet-stream"},
        {"photo.JPG", "image/jpeg"},            {"archive.tar.gz", "application/gzip"},
        {"notes.txt", "text/plain"},            {"weird.xyz", "application/octet-stream"},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(mediaTypeForFileName(name), type) << name.toStdString();
}

TEST(ImapUid, AcceptsOnlyDecimalUids)
{
    EXPECT_EQ(imapUid(QStringLiteral("42")), 42);
    EXPECT_EQ(imapUid(QStringLiteral("4294967295")), 4294967295LL);
    for (const char* bad : {"", "0", "-3", "+3", " 3", "3a", "4294967296", "１"})
        EXPECT_THROW(imapUid(QString::fromUtf8(bad)), TextException) << bad;
}

}  // namespace
}  // namespace fenro
