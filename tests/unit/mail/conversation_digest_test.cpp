/*
 * Checks two text functions for conversations: ownWords reduces a message to what its sender
 * wrote, and conversationDigest joins a thread oldest first within a character limit. The first
 * runs through a table of raw and expected texts, the second through a short thread at a generous
 * and at a tight limit.
 */
#include "mail/texts/conversation_digest.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

struct WordsCase {
    const char* name;
    const char* text;
    const char* own;
};

class OwnWordsTest : public testing::TestWithParam<WordsCase> {};

TEST_P(OwnWordsTest, LeavesOutQuotedHistoryAndTheSignature)
{
    EXPECT_EQ(ownWords(QString::fromUtf8(GetParam().text)), QString::fromUtf8(GetParam().own));
}

// The name field becomes the suffix of the test's name, so it must be unique in the table and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, OwnWordsTest,
    testing::Values(WordsCase{"Plain", "Friday works.\nSee you", "Friday works.\nSee you"},
                    WordsCase{"QuotedLines", "Yes.\n> Can we?\n>> Earlier\nThanks", "Yes.\nThanks"},
                    WordsCase{"AttributionAndBelow", "Yes.\n\nOn Mon, 4 Jan 2027, Grace wrote:\nCan we?", "Yes."},
                    WordsCase{"Signature", "Yes.\n-- \nAda Lovelace\nAnalyst", "Yes."},
                    WordsCase{"OutlookOriginal", "Fine.\n-----Original Message-----\nFrom: x", "Fine."},
                    WordsCase{"Forwarded", "FYI\n---------- Forwarded message ---------\nFrom: y", "FYI"}),
    [](const testing::TestParamInfo<WordsCase>& info) { return std::string(info.param.name); });

DigestMessage entry(const char* remoteId, const QString& text)
{
    return {.message = StoredMessage{.accountId = "me@fenro.test", .remoteId = remoteId, .fromAddress = "grace@navy.test"},
            .text = text};
}

TEST(ConversationDigestTest, KeepsTheNewestMessagesWithinTheLimit)
{
    const std::vector<DigestMessage> thread{entry("1", QString(300, 'a')), entry("2", QStringLiteral("second")),
                                            entry("3", QStringLiteral("third"))};
    const QString whole = conversationDigest(thread, 10'000);
    EXPECT_TRUE(whole.indexOf("aaaa") < whole.indexOf("second"));
    EXPECT_TRUE(whole.indexOf("second") < whole.indexOf("third"));

    // The 300 letters of the oldest message can't fit in 150 characters, so it has to give way
    // while the newest stays. Filling the digest from the oldest end would lose "third" instead.
    const QString bounded = conversationDigest(thread, 150);
    EXPECT_LE(bounded.size(), 150);
    EXPECT_FALSE(bounded.contains("aaaa"));
    EXPECT_TRUE(bounded.contains("third"));

    // A newest message longer than the limit is cut, not dropped.
    const QString cut = conversationDigest({entry("1", QString(500, 'b'))}, 100);
    EXPECT_EQ(cut.size(), 100);
}

}  // namespace
}  // namespace fenro
