#include "features/mail/data/mime/mime_message_builder.h"
#include "parsers/mime/mime_message_parser.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>

namespace fenro {
namespace {

using test::fixture;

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
    EXPECT_EQ(message.date, QDateTime::fromString(QStringLiteral("2026-12-01T09:15:00Z"), Qt::ISODate).toLocalTime());
    EXPECT_EQ(message.plainText, QString::fromUtf8("Schöne Grüße"));
    EXPECT_EQ(message.html, QString::fromUtf8("<p>Schöne Grüße</p>"));
    const std::vector<MailAttachment> expected{
        {.id = "2", .filename = QString::fromUtf8("Prüfbericht März.pdf"), .mimeType = "application/octet-stream", .size = 11},
        {.id = "3", .filename = "notes.txt", .mimeType = "text/plain", .size = 0},
    };
    EXPECT_EQ(message.attachments, expected);
    EXPECT_EQ(mimePartContent(fixture(QStringLiteral("mail/rich.eml")), QStringLiteral("2")), "hello world");
    EXPECT_EQ(mimePartContent(fixture(QStringLiteral("mail/rich.eml")), QStringLiteral("1.1")),
              QByteArray("Sch\xf6ne Gr\xfc\xdf" "e"));
    EXPECT_FALSE(mimePartContent(fixture(QStringLiteral("mail/rich.eml")), QStringLiteral("4")));
}

struct FallbackCase {
    const char* fixture;
    std::function<void(const MailMessage&)> check;
};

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
             EXPECT_EQ(m.plainText, "beforeafter\r\n");
         }},
        {"hostile/invalid-date.eml", [](const MailMessage& m) { EXPECT_FALSE(m.date); }},
        {"hostile/no-headers.eml",
         [](const MailMessage& m) {
             EXPECT_EQ(m.fromAddress, "");
             EXPECT_FALSE(m.subject);
         }},
        {"hostile/broken-boundary.eml", [](const MailMessage& m) { EXPECT_TRUE(m.plainText->startsWith("first part")); }},
        {"hostile/missing-boundary-parameter.eml", [](const MailMessage& m) { EXPECT_EQ(m.subject, "no boundary"); }},
        {"hostile/bad-base64.eml", [](const MailMessage& m) { EXPECT_TRUE(m.plainText.has_value()); }},
    };
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(c.fixture);
        c.check(parseMimeMessage(fixture(QString::fromUtf8(c.fixture))));
    }
    EXPECT_EQ(parseMimeMessage(QByteArray()), MailMessage{});
}

TEST(MimeMessageParser, DeepNestingIsCutOffWithoutExhaustingTheStack)
{
    QByteArray deep = "Subject: deep\r\n";
    for (int level = 0; level < 2000; ++level)
        deep += "Content-Type: multipart/mixed; boundary=\"b" + QByteArray::number(level) + "\"\r\n\r\n--b"
            + QByteArray::number(level) + "\r\n";
    deep += "Content-Type: text/plain\r\n\r\nbottom\r\n";
    const MailMessage message = parseMimeMessage(deep);
    EXPECT_EQ(message.subject, "deep");
    EXPECT_FALSE(message.plainText);
}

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
    for (const char* injected : {"\nBcc:", "\nX-Injected:", "\nX-Also:", "\nX-Name:"})
        EXPECT_FALSE(raw.contains(injected)) << injected << "\n" << raw.constData();
    EXPECT_EQ(parseMimeMessage(raw).subject, "hi  X-Injected: 1");
}

}  // namespace
}  // namespace fenro
