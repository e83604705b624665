/*
 * Checks what a reply or a forward starts out with: its subject, quoted text, recipients and
 * threading ids. The helpers for subjects, quotes and forward blocks are tested alone first, and
 * the buildReplySeed tests then check them combined. A seed draws on two sources, the stored entry
 * for sender, subject, date and preview, and the full message, which may be absent, for text,
 * recipients and message ids. The two builders below describe the same message, and tests alter
 * their own copies to reach a fallback.
 */
#include "mail/composing/reply_builder.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

// Written in mixed case while the messages below use other spellings, so that leaving out one's
// own address has to ignore case.
const QString own = "Me@Home.test";

// Returns a fresh value each time, so a test can change its copy freely. The single-digit hour and
// minute show the format: 9:07 keeps the hour unpadded and pads the minute. The date names no time
// zone, so Qt takes it as local time.
StoredMessage entry()
{
    return StoredMessage{
        .accountId = "me@home.test",
        .remoteId = "r-42",
        .threadId = QString("t-7"),
        .fromAddress = "bob@work.test",
        .fromDisplay = QString("Bob Stone"),
        .subject = QString("Lunch"),
        .preview = QString("preview text"),
        .sentAt = QDateTime(QDate(2024, 3, 5), QTime(9, 7)),
    };
}

// The id and sender match entry(). The recipients include the account's own address and some
// capitals, which the reply-all rules depend on.
MailMessage full()
{
    return MailMessage{
        .remoteId = "r-42",
        .fromAddress = "bob@work.test",
        .plainText = QString("line one\n\nline three"),
        .to = {"me@home.test", "Carol@Work.test"},
        .cc = {"Dan@Work.test"},
        .rfcMessageId = QString("<m2@work.test>"),
        .rfcReferences = {"<m0@work.test>", "<m1@work.test>"},
    };
}

// Each function strips only its own kind of prefix, repeatedly and from the front, and then adds
// one. A reply takes off Re and aw in any case, even with a blank before the colon; a forward
// takes off FW, fwd and WG. Stripping stops at the first other prefix, so "Re: Fwd: Re: x" loses
// one Re, gets it back and ends unchanged as a reply. "Regarding" has no colon after "Re" and
// stays whole.
TEST(ReplySubject, PrefixChains)
{
    const struct {
        std::optional<QString> subject;
        QString reply;
        QString forward;
    } cases[]{
        {std::nullopt, "Re:", "Fwd:"},
        {QString(""), "Re:", "Fwd:"},
        {QString("Lunch"), "Re: Lunch", "Fwd: Lunch"},
        {QString("RE: aw:  Re :Lunch"), "Re: Lunch", "Fwd: RE: aw:  Re :Lunch"},
        {QString("  re:re:Lunch  "), "Re: Lunch", "Fwd: re:re:Lunch"},
        {QString("FW: fwd: WG:Plan"), "Re: FW: fwd: WG:Plan", "Fwd: Plan"},
        {QString("Re: Fwd: Re: x"), "Re: Fwd: Re: x", "Fwd: Re: Fwd: Re: x"},
        {QString("Fwd: Re: x"), "Re: Fwd: Re: x", "Fwd: Re: x"},
        {QString("Regarding lunch"), "Re: Regarding lunch", "Fwd: Regarding lunch"},
        {QString("Re:"), "Re:", "Fwd: Re:"},
    };
    for (const auto& c : cases) {
        const std::string name = c.subject.value_or("<none>").toStdString();
        EXPECT_EQ(replySubject(c.subject), c.reply) << name;
        EXPECT_EQ(forwardSubject(c.subject), c.forward) << name;
    }
}

TEST(QuotePlain, IntroducesAndQuotesEveryLine)
{
    // A year below 1000 is written without leading zeros.
    const QDateTime evening(QDate(987, 11, 30), QTime(23, 45));
    const struct {
        const char* name;
        std::optional<QString> displayName;
        std::optional<QDateTime> date;
        QString body;
        QString expected;
    } cases[]{
        {"name and date", QString("Bob Stone"), QDateTime(QDate(2024, 3, 5), QTime(9, 7)), "a\n\nb",
         "On 2024-03-05 at 9:07, Bob Stone <bob@work.test> wrote:\n> a\n> \n> b"},
        {"no name, short year, late hour", std::nullopt, evening, "x",
         "On 987-11-30 at 23:45, bob@work.test wrote:\n> x"},
        {"empty name counts as none", QString(""), std::nullopt, "x", "On an earlier date, bob@work.test wrote:\n> x"},
        {"empty body is one quoted empty line", std::nullopt, std::nullopt, "",
         "On an earlier date, bob@work.test wrote:\n> "},
    };
    // Empty lines get the mark as well, with its trailing blank, so even an empty body gives "> ".
    for (const auto& c : cases)
        EXPECT_EQ(quotePlain("bob@work.test", c.displayName, c.date, c.body), c.expected) << c.name;
}

TEST(ForwardBlockPlain, HeaderLinesThenTheBodyUnquoted)
{
    EXPECT_EQ(forwardBlockPlain("bob@work.test", QString("Bob"), QDateTime(QDate(2024, 3, 5), QTime(14, 0)),
                                QString("Plan"), "hello\n> kept"),
              "---------- Forwarded message ----------\nFrom: Bob <bob@work.test>\nDate: 2024-03-05 at 14:00\n"
              "Subject: Plan\n\nhello\n> kept");
    // A missing subject drops its whole line, whereas a missing date keeps the line and says "an
    // earlier date". The blank line before the body stays in both cases.
    EXPECT_EQ(forwardBlockPlain("bob@work.test", std::nullopt, std::nullopt, std::nullopt, "hello"),
              "---------- Forwarded message ----------\nFrom: bob@work.test\nDate: an earlier date\n\nhello");
}

TEST(BuildReplySeed, ReplyWithFullMessage)
{
    // A plain reply ignores the original's other recipients: Carol and Dan appear nowhere in the
    // seed. The references are the original's own list with its message id added at the end, m0,
    // m1 and then m2, which keeps the thread in order.
    const ReplySeed seed = buildReplySeed(full(), DraftKind::reply, entry(), own);
    EXPECT_EQ(seed, (ReplySeed{
                        .kind = DraftKind::reply,
                        .to = {"bob@work.test"},
                        .subject = "Re: Lunch",
                        .body = "On 2024-03-05 at 9:07, Bob Stone <bob@work.test> wrote:\n> line one\n> \n> line three",
                        .inReplyTo = QString("r-42"),
                        .threadRemoteId = QString("t-7"),
                        .rfcInReplyTo = QString("<m2@work.test>"),
                        .rfcReferences = {"<m0@work.test>", "<m1@work.test>", "<m2@work.test>"},
                        .accountId = "me@home.test",
                    }));
}

TEST(BuildReplySeed, WithoutFullMessageQuotesThePreviewAndRepliesToTheSenderOnly)
{
    // The other recipients are known only from the full message, so without it reply-all comes
    // down to a plain reply.
    for (const DraftKind kind : {DraftKind::reply, DraftKind::replyAll}) {
        const ReplySeed seed = buildReplySeed(std::nullopt, kind, entry(), own);
        EXPECT_EQ(seed.to, std::vector<QString>{"bob@work.test"});
        EXPECT_TRUE(seed.cc.empty());
        EXPECT_TRUE(seed.body.endsWith("wrote:\n> preview text"));
        EXPECT_FALSE(seed.rfcInReplyTo.has_value());
        EXPECT_TRUE(seed.rfcReferences.empty());
    }
}

TEST(BuildReplySeed, BaseTextFallsBackToPreviewThenToNothing)
{
    // Text made up of blanks counts as missing, so the preview is quoted in its place.
    MailMessage blank = full();
    blank.plainText = QString(" \n\t ");
    EXPECT_TRUE(buildReplySeed(blank, DraftKind::reply, entry(), own).body.endsWith("wrote:\n> preview text"));

    blank.plainText = std::nullopt;
    // An HTML part is no substitute for missing plain text: with the preview gone too, the quote
    // is empty although this markup is there.
    blank.html = QString("<p>never quoted</p>");
    StoredMessage noPreview = entry();
    noPreview.preview = std::nullopt;
    EXPECT_TRUE(buildReplySeed(blank, DraftKind::reply, noPreview, own).body.endsWith("wrote:\n> "));
}

TEST(BuildReplySeed, ReplyAllLeavesOutOwnAddressAndSender)
{
    StoredMessage stored = entry();
    stored.fromAddress = "Bob@Work.test";
    MailMessage message = full();
    // The first address is the account's own and the second the sender's, both spelled differently
    // from the values they are checked against. The sender is left out of cc as well, since the
    // reply already goes to him.
    message.to = {"ME@HOME.TEST", "bob@work.test", "Carol@Work.test", "carol@work.test"};
    message.cc = {"Dan@Work.test", "me@home.test", "BOB@work.test"};

    const ReplySeed seed = buildReplySeed(message, DraftKind::replyAll, stored, own);
    // The sender comes first, once, as stored; the others are lower-cased and
    // keep their duplicates.
    EXPECT_EQ(seed.to, (std::vector<QString>{"Bob@Work.test", "carol@work.test", "carol@work.test"}));
    EXPECT_EQ(seed.cc, std::vector<QString>{"dan@work.test"});
}

TEST(BuildReplySeed, ForwardHasNoRecipientsAndRemembersTheOriginal)
{
    StoredMessage stored = entry();
    // Without a subject the seed gets a bare "Fwd:" and the forwarded block has no Subject line.
    stored.subject = std::nullopt;
    stored.fromDisplay = std::nullopt;
    // A forward still carries the reply and thread ids, so forwardOf and inReplyTo both hold r-42;
    // only forwardOf sets it apart from a reply. The recipient lists stay empty for the user to
    // fill in.
    const ReplySeed seed = buildReplySeed(full(), DraftKind::forward, stored, own);
    EXPECT_EQ(seed, (ReplySeed{
                        .kind = DraftKind::forward,
                        .subject = "Fwd:",
                        .body = "---------- Forwarded message ----------\nFrom: bob@work.test\n"
                                "Date: 2024-03-05 at 9:07\n\nline one\n\nline three",
                        .inReplyTo = QString("r-42"),
                        .threadRemoteId = QString("t-7"),
                        .rfcInReplyTo = QString("<m2@work.test>"),
                        .rfcReferences = {"<m0@work.test>", "<m1@work.test>", "<m2@work.test>"},
                        .forwardOf = QString("r-42"),
                        .accountId = "me@home.test",
                    }));
}

TEST(BuildReplySeed, MessageWithoutMessageIdKeepsOnlyItsReferences)
{
    // With no message id there is nothing to add to the references, and the remote id r-42 must
    // not take its place in the rfc fields.
    MailMessage message = full();
    message.rfcMessageId = std::nullopt;
    const ReplySeed seed = buildReplySeed(message, DraftKind::reply, entry(), own);
    EXPECT_FALSE(seed.rfcInReplyTo.has_value());
    EXPECT_EQ(seed.rfcReferences, (std::vector<QString>{"<m0@work.test>", "<m1@work.test>"}));
}

}  // namespace
}  // namespace fenro
