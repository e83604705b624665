/*
 * Checks how raw mail bytes become a MailMessage, and that header values written by the message
 * builder stay on their own lines. Most tests load a stored .eml fixture, pass its bytes to
 * parseMimeMessage and compare the resulting fields; the date, nesting and builder tests assemble
 * their input in code. Attachments carry a part id, and mimePartContent takes the same raw bytes
 * plus that id to fetch the content, so the ids expected here are a contract between the two
 * functions. Table-driven tests pair an input with its expectation and run every row through one
 * loop.
 */
#include "mail/composing/mime_message_builder.h"
#include "mime/mime_message_parser.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>

namespace fenro {
namespace {

using test::fixture;

// Covers the ordinary path in one message: the decoded fields first, then fetching single parts
// from the same bytes by id.
TEST(MimeMessageParser, ReadsEncodedHeadersCharsetsNestedBodiesAndAttachments)
{
    const MailMessage message = parseMimeMessage(fixture(QStringLiteral("mail/rich.eml")));
    EXPECT_EQ(message.fromAddress, "juergen@example.org");
    EXPECT_EQ(message.fromName, QString::fromUtf8("Jürgen Müller"));
    EXPECT_EQ(message.subject, QString::fromUtf8("Grüße aus Köln and more"));
    EXPECT_EQ(message.to, (std::vector<QString>{"alice@example.com", "bob@example.com", "carol@example.com"}));
    EXPECT_EQ(message.cc, (std::vector<QString>{"dave@example.com"}));
    EXPECT_EQ(message.rfcMessageId, "<rich-1@example.org>");
    EXPECT_EQ(message.rfcReferences, (std::vector<QString>{"<a@example.org>", "<b@example.org>"}));
    // QDateTime equality compares instants, so the expectation holds whatever time zone the test
    // machine uses.
    EXPECT_EQ(message.date, QDateTime::fromString(QStringLiteral("2026-12-01T09:15:00Z"), Qt::ISODate).toLocalTime());
    EXPECT_EQ(message.plainText, QString::fromUtf8("Schöne Grüße"));
    EXPECT_EQ(message.html, QString::fromUtf8("<p>Schöne Grüße</p>"));
    // Ids are positions in the part tree: 2 and 3 are top-level parts, while 1.1 below is the
    // first child of part 1. The size 11 matches the eleven bytes of "hello world" fetched for
    // part 2.
    const std::vector<MailAttachment> expected{
        {.id = "2", .filename = QString::fromUtf8("Prüfbericht März.pdf"), .mimeType = "application/octet-stream", .size = 11},
        // No size parameter: the size of the decoded content.
        {.id = "3", .filename = "notes.txt", .mimeType = "text/plain", .size = 11},
    };
    EXPECT_EQ(message.attachments, expected);
    EXPECT_EQ(mimePartContent(fixture(QStringLiteral("mail/rich.eml")), QStringLiteral("2")), "hello world");
    // Part content comes back in the charset of the message, here one byte per umlaut, whereas
    // plainText above is already decoded to Unicode. The literal is split before the last e
    // because that letter is a hex digit and would otherwise be read as part of the \xdf escape.
    EXPECT_EQ(mimePartContent(fixture(QStringLiteral("mail/rich.eml")), QStringLiteral("1.1")),
              QByteArray("Sch\xf6ne Gr\xfc\xdf" "e"));
    // An id that matches no part yields an empty result, which differs from a part with empty
    // content.
    EXPECT_FALSE(mimePartContent(fixture(QStringLiteral("mail/rich.eml")), QStringLiteral("4")));
}

// One table row: the fixture path, and a check run on the parsed message. Because the check is a
// separate void function, a failing ASSERT inside it ends that check alone and the loop goes on
// with the next fixture.
struct FallbackCase {
    const char* fixture;
    std::function<void(const MailMessage&)> check;
};

// Malformed input still has to give a usable message: text that can be read is kept, and a field
// that cannot be read stays unset.
TEST(MimeMessageParser, HostileInputFallsBackSensibly)
{
    const std::vector<FallbackCase> cases{
        {"hostile/unknown-charset.eml", [](const MailMessage& m) { EXPECT_EQ(m.plainText, QString::fromUtf8("café olé\r\n")); }},
        {"hostile/8bit-headers.eml",
         [](const MailMessage& m) {
             EXPECT_EQ(m.fromName, QString::fromUtf8("Müller"));
             EXPECT_TRUE(m.subject->startsWith(QString::fromUtf8("Grüße")));
         }},
        {"hostile/nul-bytes.eml",
         [](const MailMessage& m) {
             EXPECT_FALSE(m.subject->contains(QChar(0)));
             // Text on both sides of a NUL has to survive, joined without a replacement character.
             EXPECT_EQ(m.plainText, "beforeafter\r\n");
         }},
        {"hostile/invalid-date.eml", [](const MailMessage& m) { EXPECT_FALSE(m.date); }},
        {"hostile/no-headers.eml",
         [](const MailMessage& m) {
             EXPECT_EQ(m.fromAddress, "");
             // A missing Subject has to leave the field unset, so that callers can tell it from a
             // subject that is present but empty.
             EXPECT_FALSE(m.subject);
         }},
        {"hostile/broken-boundary.eml", [](const MailMessage& m) { EXPECT_TRUE(m.plainText->startsWith("first part")); }},
        {"hostile/missing-boundary-parameter.eml", [](const MailMessage& m) { EXPECT_EQ(m.subject, "no boundary"); }},
        {"hostile/bad-base64.eml", [](const MailMessage& m) { EXPECT_TRUE(m.plainText.has_value()); }},
    };
    for (const FallbackCase& c : cases) {
        // Names the fixture in failure output, since the loop runs many rows through the same
        // call.
        SCOPED_TRACE(c.fixture);
        c.check(parseMimeMessage(fixture(QString::fromUtf8(c.fixture))));
    }
    // Empty input must equal a default-constructed message, so the parser may not fill in any
    // field that differs from its default.
    EXPECT_EQ(parseMimeMessage(QByteArray()), MailMessage{});
}

// Mail as real servers and clients send it, each fixture built from the
// standard that defines it: what a reader of the message expects to see.
TEST(MimeMessageParser, RealWorldMailShowsWhatItCarries)
{
    const std::vector<FallbackCase> cases{
        {"real-world/forwarded-rfc822.eml",
         [](const MailMessage& m) {
             ASSERT_TRUE(m.plainText);
             EXPECT_TRUE(m.plainText->startsWith("See the message below."));
             // The forwarded message is shown inline, with its headers as text ahead of its body,
             // and is also listed as an attachment below.
             EXPECT_TRUE(m.plainText->contains("From: Carol <carol@example.net>"));
             EXPECT_TRUE(m.plainText->contains("Subject: Quarterly numbers"));
             EXPECT_TRUE(m.plainText->contains(QString::fromUtf8("Revenue is up 4 % this quarter. Grüße, Carol")));
             ASSERT_EQ(m.attachments.size(), 1u);
             EXPECT_EQ(m.attachments[0].id, "2");
             EXPECT_EQ(m.attachments[0].filename, "Quarterly numbers.eml");
             EXPECT_EQ(m.attachments[0].mimeType, "message/rfc822");
             // Round trip: the listed id fetches the nested message, which parses on its own, and
             // the listed size equals the number of bytes fetched.
             const auto eml = mimePartContent(fixture("real-world/forwarded-rfc822.eml"), "2");
             ASSERT_TRUE(eml);
             EXPECT_EQ(parseMimeMessage(*eml).subject, "Quarterly numbers");
             EXPECT_EQ(m.attachments[0].size, eml->size());
         }},
        {"real-world/bounce-report.eml",
         [](const MailMessage& m) {
             ASSERT_TRUE(m.plainText);
             EXPECT_TRUE(m.plainText->startsWith("Your message could not be delivered to nobody@example.com."));
             EXPECT_TRUE(m.plainText->contains("Diagnostic-Code: smtp; 550 5.1.1 User unknown"));
             EXPECT_TRUE(m.plainText->contains("Subject: Lunch on Friday?"));
             EXPECT_TRUE(m.plainText->contains("Are you free for lunch on Friday?"));
             // The delivery status appears in the text but not as an attachment; the single entry
             // is the returned message, named after its subject.
             ASSERT_EQ(m.attachments.size(), 1u);
             EXPECT_EQ(m.attachments[0].filename, "Lunch on Friday?.eml");
         }},
        {"real-world/digest.eml",
         [](const MailMessage& m) {
             ASSERT_TRUE(m.plainText);
             EXPECT_TRUE(m.plainText->contains("Mine split in the rain."));
             EXPECT_TRUE(m.plainText->contains("Water them less often."));
             // Digest entries must keep their order. The first search cannot hit the reply,
             // because "Re: " stands between "Subject: " and "Tomatoes" there.
             EXPECT_LT(m.plainText->indexOf("Subject: Tomatoes"), m.plainText->indexOf("Subject: Re: Tomatoes"));
             ASSERT_EQ(m.attachments.size(), 2u);
             EXPECT_EQ(m.attachments[0].filename, "Tomatoes.eml");
             EXPECT_EQ(m.attachments[1].filename, "Re: Tomatoes.eml");
         }},
        {"real-world/content-type-without-subtype.eml",
         [](const MailMessage& m) { EXPECT_EQ(m.plainText, "A body under a type without subtype.\r\n"); }},
        {"real-world/invalid-content-type.eml",
         [](const MailMessage& m) { EXPECT_EQ(m.plainText, "A body under an invalid type.\r\n"); }},
        {"real-world/header-without-blank-line.eml",
         [](const MailMessage& m) {
             // The first line that is not a header has to end the header block and be kept as body
             // text rather than dropped.
             EXPECT_EQ(m.subject, "No blank line");
             ASSERT_TRUE(m.plainText);
             EXPECT_TRUE(m.plainText->startsWith("The body starts right after the headers.\r\nSecond line."));
         }},
        {"real-world/text-parts-with-file-names.eml",
         [](const MailMessage& m) {
             // The named inline text is read in place and can still be saved.
             EXPECT_EQ(m.plainText, "Here are my notes.\n\nBuy milk.");
             // The HTML file is listed as an attachment and must not be taken for the message's
             // HTML body.
             EXPECT_FALSE(m.html);
             ASSERT_EQ(m.attachments.size(), 2u);
             EXPECT_EQ(m.attachments[0].filename, "notes.txt");
             EXPECT_EQ(m.attachments[0].id, "2");
             EXPECT_EQ(m.attachments[0].size, 9);
             EXPECT_EQ(m.attachments[1].filename, "page.html");
             EXPECT_EQ(m.attachments[1].mimeType, "text/html");
         }},
        {"real-world/inline-text-parts-only.eml",
         [](const MailMessage& m) {
             // Inline texts are joined by a blank line, but each size counts its own part: 31 and
             // 22 bytes, without the separator.
             EXPECT_EQ(m.plainText, "The first run failed at step 3.\n\nThe second run passed.");
             ASSERT_EQ(m.attachments.size(), 3u);
             EXPECT_EQ(m.attachments[0].filename, "first.log");
             EXPECT_EQ(m.attachments[0].size, 31);
             EXPECT_EQ(m.attachments[1].filename, "second.log");
             EXPECT_EQ(m.attachments[1].size, 22);
             // This part is listed although its text is absent from plainText above.
             EXPECT_EQ(m.attachments[2].filename, "kept.txt");
         }},
        {"real-world/part-header-without-blank-line.eml",
         [](const MailMessage& m) {
             EXPECT_EQ(m.plainText, "The plain text starts right after its header.\r\nSecond line.");
             // Either an unset or an empty HTML body is accepted; what matters is that no content
             // lands there.
             EXPECT_TRUE(!m.html || m.html->isEmpty());
         }},
    };
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(c.fixture);
        c.check(parseMimeMessage(fixture(QString::fromUtf8(c.fixture))));
    }
}

// Date headers as old and careless mailers write them: no minute or second
// may be lost, the obsolete zones of RFC 822 count, and two-digit years are
// read as RFC 5322 says (00-49 are 2000-2049, 50-99 are 1950-1999).
TEST(MimeMessageParser, ReadsObsoleteDateForms)
{
    // Each header is paired with its instant in UTC. EST is five hours behind, so 10:52:37 becomes
    // 15:52:37; a missing seconds field counts as zero; and a zone may follow the time without a
    // space, as in 13:45:10-0500, which gives 18:45:10.
    const struct {
        const char* header;
        const char* utc;
    } cases[] = {
        {"Tue, 1 Jul 2003 10:52:37 +0200", "2003-07-01T08:52:37Z"},
        {"Tue, 1 Jul 2003 10:52 -0700", "2003-07-01T17:52:00Z"},
        {"1 Jul 2003 10:52 +0000", "2003-07-01T10:52:00Z"},
        {"Tue, 1 Jul 2003 10:52:37 EST", "2003-07-01T15:52:37Z"},
        {"Tue, 1 Jul 2003 10:52:37 EDT", "2003-07-01T14:52:37Z"},
        {"Tue, 1 Jul 2003 10:52:37 PST", "2003-07-01T18:52:37Z"},
        {"Tue, 1 Jul 2003 10:52:37 UT", "2003-07-01T10:52:37Z"},
        {"Tue, 1 Jul 2003 10:52:37 GMT", "2003-07-01T10:52:37Z"},
        {"Tue, 1 Jul 03 10:52:37 GMT", "2003-07-01T10:52:37Z"},
        {"Thu, 1 Jul 99 10:52 PDT", "1999-07-01T17:52:00Z"},
        {"Tue, 1 Jul 2003 10:52:37 +0200 (CEST)", "2003-07-01T08:52:37Z"},
        {"01 Jan 2001 00:01+0000", "2001-01-01T00:01:00Z"},
        {"Mon, 01 Jan 2001 13:45:10-0500", "2001-01-01T18:45:10Z"},
        {"1 Jan 2001 9:05 GMT", "2001-01-01T09:05:00Z"},
    };
    for (const auto& c : cases) {
        const QByteArray raw = QByteArray("From: a@example.org\r\nSubject: dated\r\nDate: ") + c.header +
                               "\r\n\r\nbody\r\n";
        const MailMessage message = parseMimeMessage(raw);
        // Here an ASSERT sits in the test body itself, so the first date that fails to parse ends
        // the whole test.
        ASSERT_TRUE(message.date) << c.header;
        EXPECT_EQ(message.date->toUTC(), QDateTime::fromString(QString::fromLatin1(c.utc), Qt::ISODate)) << c.header;
    }
}

// Nesting depth is set by the input, so the parser has to stop descending at some limit of its
// own.
TEST(MimeMessageParser, DeepNestingIsCutOffWithoutExhaustingTheStack)
{
    // Every level opens a multipart inside the previous one with its own boundary, b0 to b1999,
    // and none is ever closed. The single text part lies at the very bottom.
    QByteArray deep = "Subject: deep\r\n";
    for (int level = 0; level < 2000; ++level)
        deep += "Content-Type: multipart/mixed; boundary=\"b" + QByteArray::number(level) + "\"\r\n\r\n--b"
            + QByteArray::number(level) + "\r\n";
    deep += "Content-Type: text/plain\r\n\r\nbottom\r\n";
    const MailMessage message = parseMimeMessage(deep);
    EXPECT_EQ(message.subject, "deep");
    // The outer headers are still read, but "bottom" lies beyond the cut-off, so no text is found.
    // The exact limit is not fixed here.
    EXPECT_FALSE(message.plainText);
}

// A line break inside a value would start a new header, so each field of the draft that ends up in
// a header carries one.
TEST(MimeMessageBuilder, HeaderValuesCannotInjectLines)
{
    const DraftMessage draft{
        .to = {QStringLiteral("a@example.com\r\nBcc: evil@example.com")},
        .subject = QStringLiteral("hi\r\nX-Injected: 1"),
        .text = QStringLiteral("body"),
        .rfcInReplyTo = QStringLiteral("<x@y>\nX-Also: 1"),
        .attachments = {{.name = QStringLiteral("a\r\nX-Name: 1.txt"), .bytes = "x"}},
    };
    const QByteArray raw = buildOutgoingMessage(draft, QStringLiteral("me@example.com"));
    // The patterns begin with a line feed, so they match a header name at the start of a line
    // after either CRLF or a bare LF. The same words may remain inside a value.
    for (const char* injected : {"\nBcc:", "\nX-Injected:", "\nX-Also:", "\nX-Name:"})
        EXPECT_FALSE(raw.contains(injected)) << injected << "\n" << raw.constData();
    // CR and LF each turn into a space, hence the two spaces, and the rest of the subject is
    // preserved.
    EXPECT_EQ(parseMimeMessage(raw).subject, "hi  X-Injected: 1");
}

}  // namespace
}  // namespace fenro
