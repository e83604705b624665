/*
 * Checks the functions that decide what the reader shows and what a quick reply contains; each
 * takes values and returns a value. readerBodyFor picks the stored body or the message's preview
 * and shortens a long plain text, withMatchesMarked works on the ReaderBody it is given, and
 * textPieces cuts a whole text for layout. buildQuickReplyDraft joins the typed text with a
 * ReplySeed and takes the time as an argument, so the id can be checked.
 */
#include "mail/texts/long_text.h"
#include "ui/reader/attachment_size.h"
#include "ui/reader/quick_reply_draft.h"
#include "ui/reader/reader_body.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

TEST(AttachmentSize, UnitsAndRounding)
{
    // The unit is chosen before rounding. 1535 / 1024 is 1.499 and gives 1KB, 1536 / 1024 is 1.5
    // and gives 2KB, and 1048575 stays 1024KB because it is still one byte short of a megabyte.
    // Zero and negative sizes give no text.
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {-1, ""},          {0, ""},           {1, "1B"},          {512, "512B"},       {1023, "1023B"},
        {1024, "1KB"},     {1535, "1KB"},     {1536, "2KB"},      {1048575, "1024KB"}, {1048576, "1.0MB"},
        {1572864, "1.5MB"}, {10485760, "10.0MB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(attachmentSizeText(c.bytes), c.text) << c.bytes;
}

TEST(ReaderBody, PrefersNonBlankHtmlThenPlainTextThenPreview)
{
    const StoredMessage withPreview{.remoteId = "1", .preview = QString("the preview")};
    const StoredMessage withoutPreview{.remoteId = "2"};
    // HTML of nothing but white space counts as missing, so the plain text beside it is used.
    const struct {
        const char* name;
        std::optional<StoredBody> body;
        StoredMessage message;
        ReaderBody expected;
    } cases[] = {
        {"html", StoredBody{.plainText = QString("plain"), .html = QString("<p>Hi</p>")}, withPreview,
         {.rich = true, .text = "<p>Hi</p>"}},
        {"blank html", StoredBody{.plainText = QString("plain"), .html = QString(" \n\t ")}, withPreview,
         {.rich = false, .text = "plain"}},
        {"plain only", StoredBody{.plainText = QString("plain")}, withPreview, {.rich = false, .text = "plain"}},
        {"no plain", StoredBody{}, withPreview, {.rich = false, .text = "the preview"}},
        {"no body", std::nullopt, withPreview, {.rich = false, .text = "the preview"}},
        {"nothing", std::nullopt, withoutPreview,
         {.rich = false, .text = "This message has no readable text yet."}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readerBodyFor(c.body, c.message), c.expected) << c.name;
}

// Matches in an HTML body, in the form the sanitiser writes it, are marked in
// its text; tags, attribute values and the mail's own escaped markup stay as
// they were.
TEST(ReaderBody, MarksMatchesInTheTextOfSanitisedHtmlOnly)
{
    // Matching ignores case but the mail's own spelling is kept, and a word split by a tag, like
    // bud and get, is left unmarked.
    const struct {
        const char* html;
        std::vector<QString> matched;
        const char* expected;
    } cases[] = {
        {"<p>Budget <i>review</i></p>", {"budget", "review"}, "<p><b>Budget</b> <i><b>review</b></i></p>"},
        {"<p title=\"budget &gt; x\">a budget</p>", {"budget"}, "<p title=\"budget &gt; x\">a <b>budget</b></p>"},
        {"<p>&lt;b&gt;x&lt;/b&gt; &amp; &quot;budget&quot;</p>", {"budget"},
         "<p>&lt;b&gt;x&lt;/b&gt; &amp; &quot;<b>budget</b>&quot;</p>"},
        {"<p>bud<i>get</i></p>", {"budget"}, "<p>bud<i>get</i></p>"},
        {"<p>plain</p>", {}, "<p>plain</p>"},
    };
    for (const auto& c : cases) {
        const ReaderBody sanitised{.rich = true, .text = c.html};
        EXPECT_EQ(withMatchesMarked(sanitised, c.matched), (ReaderBody{.rich = true, .text = c.expected})) << c.html;
    }
}

// A long plain body shows its beginning, ended at a line break near the
// limit when there is one, and keeps the whole for the person to ask for;
// the whole comes back in pieces no longer than one layout should take.
TEST(ReaderBody, ShowsTheBeginningOfALongPlainTextAndKeepsTheWhole)
{
    const QString lines = QStringLiteral("a line of some length\n").repeated(10000);
    const QString oneLine(3 * maxShownPlainText + 7, QLatin1Char('w'));
    // A text of exactly the limit is shown whole. In the last row the search starts at the limit
    // minus one and the + 1 counts the line break in, so the shown part ends with the break and is
    // at most as long as the limit.
    const struct {
        QString text;
        qsizetype shownLength;
    } cases[] = {
        {QString(maxShownPlainText, QLatin1Char('w')), maxShownPlainText},
        {oneLine, maxShownPlainText},
        {lines, lines.lastIndexOf(QLatin1Char('\n'), maxShownPlainText - 1) + 1},
    };
    for (const auto& c : cases) {
        const ReaderBody body = readerBodyFor(StoredBody{.plainText = c.text}, StoredMessage{});
        EXPECT_EQ(body.text.size(), c.shownLength);
        EXPECT_TRUE(c.text.startsWith(body.text));
        EXPECT_EQ(body.shortened(), c.text.size() > maxShownPlainText);
        if (body.shortened())
            EXPECT_EQ(body.whole, c.text);

        const QStringList pieces = textPieces(c.text);
        // Joined again, the pieces must give the text back exactly, with nothing dropped or added
        // at the cuts, line breaks included.
        EXPECT_EQ(pieces.join(QString()), c.text);
        for (const QString& piece : pieces)
            EXPECT_LE(piece.size(), maxTextPiece);
    }
    EXPECT_TRUE(textPieces(lines).first().endsWith(QLatin1Char('\n')));
}

TEST(QuickReplyDraft, RepliesFromTheReceivingAccountAboveTheQuote)
{
    const StoredMessage message{.accountId = "me@x.test", .remoteId = "42", .fromAddress = "friend@z.test"};
    const ReplySeed seed{.kind = DraftKind::reply,
                         .to = {"friend@z.test"},
                         .cc = {"someone@else.test"},
                         .subject = "Re: Lunch",
                         .body = "On ..., friend wrote:\n> hi",
                         .inReplyTo = QString("42"),
                         .threadRemoteId = QString("t1"),
                         .rfcInReplyTo = QString("<m@z.test>"),
                         .rfcReferences = {"<a@z.test>", "<m@z.test>"}};
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123);

    const LocalDraft draft = buildQuickReplyDraft("  Sounds good!  ", message, seed, now);

    // This is 1700000000123 milliseconds written as microseconds, hence the three zeros at the
    // end.
    EXPECT_EQ(draft.id, "qr-1700000000123000");
    EXPECT_EQ(draft.accountId, "me@x.test");
    EXPECT_EQ(draft.to, std::vector<QString>{"friend@z.test"});
    // The seed does carry a cc, which a quick reply leaves out: of its recipients only those in to
    // are taken over.
    EXPECT_TRUE(draft.cc.empty());
    EXPECT_TRUE(draft.bcc.empty());
    EXPECT_EQ(draft.subject, QString("Re: Lunch"));
    // The typed text is trimmed and set above the quote with one empty line between them.
    EXPECT_EQ(draft.body, "Sounds good!\n\nOn ..., friend wrote:\n> hi");
    EXPECT_EQ(draft.status, "draft");
    EXPECT_EQ(draft.kind, DraftKind::reply);
    EXPECT_EQ(draft.inReplyTo, QString("42"));
    EXPECT_EQ(draft.threadRemoteId, QString("t1"));
    EXPECT_EQ(draft.rfcInReplyTo, QString("<m@z.test>"));
    EXPECT_EQ(draft.rfcReferences, seed.rfcReferences);
    EXPECT_TRUE(draft.includeSignature);
    EXPECT_FALSE(draft.sendAfter);
    EXPECT_FALSE(draft.forwardOf);
    EXPECT_EQ(draft.updatedAt, now);
}

}  // namespace
}  // namespace fenro
