/*
 * Tests both directions of Gmail message conversion. One group feeds handwritten message JSON to
 * GmailCodec's parse functions and compares the metadata, body, threading and attachment values
 * that come back. The other writes a DraftMessage through buildOutgoingMessage and inspects the
 * MIME text, partly by substring and partly by reading it back with parseMimeMessage. Boundaries
 * differ from one build to the next, so helpers rename them to fixed words or extract them before
 * the layout is checked.
 */
#include "parsers/format_exception.h"
#include "mail/composing/mime_message_builder.h"
#include "mail/gmail/gmail_codec.h"
#include "mime/mime_message_parser.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace fenro {
namespace {

using Json = GmailCodec::Json;

// Matches the URL-safe, unpadded base64 of Gmail's body data: the 11 bytes of "Hello there" become
// 15 characters without a closing "=".
std::string base64Url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

// A message resource as users.messages.get (format=full) returns it: a
// multipart/alternative block nested in multipart/mixed, with an attachment.
Json mixedMessage()
{
    // Each raw literal stops right after the opening quote of a data value and the next starts
    // with the closing quote, so the encoded text lands inside a JSON string. The \r\n in
    // References is a JSON escape that becomes a real line break when parsed.
    return Json::parse(R"({
      "id": "18c1f0a2b3", "threadId": "18c1f0a2b3", "labelIds": ["INBOX", "UNREAD"],
      "snippet": "Hello there", "historyId": "4242", "internalDate": "1710406800000", "sizeEstimate": 2048,
      "payload": {
        "partId": "", "mimeType": "multipart/mixed", "filename": "",
        "headers": [
          {"name": "From", "value": "\"Ada Lovelace\" <Ada@Example.COM>"},
          {"name": "To", "value": "bob@x.test, \"Carol, C.\" <Carol@Y.test>, undisclosed-recipients:;"},
          {"name": "Cc", "value": "dave@z.test"},
          {"name": "Subject", "value": "First subject"},
          {"name": "subject", "value": "Quarterly numbers"},
          {"name": "Message-ID", "value": "  <m1@example.com> "},
          {"name": "References", "value": "<a@x>\r\n  <b@x>   <c@x>"}
        ],
        "body": {"size": 0},
        "parts": [
          {"partId": "0", "mimeType": "multipart/alternative", "filename": "", "headers": [], "body": {"size": 0},
           "parts": [
             {"partId": "0.0", "mimeType": "text/plain", "filename": "", "headers": [], "body": {"size": 11, "data": ")"
               + base64Url("Hello there") + R"("}},
             {"partId": "0.1", "mimeType": "text/html", "filename": "", "headers": [], "body": {"size": 18, "data": ")"
               + base64Url("<p>Hello there</p>") + R"("}}
           ]},
          {"partId": "1", "mimeType": "text/plain", "filename": "", "headers": [], "body": {"size": 6, "data": ")"
               + base64Url("second") + R"("}},
          {"partId": "2", "mimeType": "application/pdf", "filename": "report.pdf", "headers": [],
           "body": {"attachmentId": "ANGjdJ8", "size": 52341}},
          {"partId": "3", "mimeType": "image/png", "filename": "inline.png", "headers": [],
           "body": {"size": 4, "data": "iVBO"}}
        ]
      }
    })");
}

TEST(GmailCodec, ReadsTheFirstBodiesTheSenderAndTheAttachmentsOfANestedMessage)
{
    const Json message = mixedMessage();

    const GmailMessageMeta meta = GmailCodec::parseMetadata(message);
    EXPECT_EQ(meta.id, "18c1f0a2b3");
    EXPECT_EQ(meta.fromAddress, "ada@example.com");
    EXPECT_EQ(meta.fromName, "Ada Lovelace");
    // Two headers differ just in the case of their name. Names match regardless of case and the
    // later value wins, so "First subject" is dropped.
    EXPECT_EQ(meta.subject, "Quarterly numbers");
    EXPECT_EQ(meta.date, QDateTime::fromMSecsSinceEpoch(1710406800000));

    const GmailBody body = GmailCodec::parseBody(message);
    // The first part of each type in document order is kept: part 0.0 supplies the text, and
    // "second" in part 1 is neither appended nor substituted.
    EXPECT_EQ(body.plainText, "Hello there");
    EXPECT_EQ(body.html, "<p>Hello there</p>");

    const GmailThreading threading = GmailCodec::parseThreading(message);
    EXPECT_EQ(threading.rfcMessageId, "<m1@example.com>");
    EXPECT_EQ(threading.rfcReferences, (std::vector<QString>{"<a@x>", "<b@x>", "<c@x>"}));
    // "Carol, C." splits at its comma; neither piece before the bracket is an address.
    EXPECT_EQ(threading.to, (std::vector<QString>{"bob@x.test", "carol@y.test"}));
    EXPECT_EQ(threading.cc, (std::vector<QString>{"dave@z.test"}));

    // inline.png has a file name but carries its bytes in data and has no attachmentId, so it is
    // not listed.
    const auto attachments = GmailCodec::parseAttachments(message);
    ASSERT_EQ(attachments.size(), 1u);
    EXPECT_EQ(attachments[0], (MailAttachment{"ANGjdJ8", "report.pdf", QString("application/pdf"), 52341}));
}

TEST(GmailCodec, ParsesFromHeaders)
{
    // An empty quoted name gives nullopt rather than an empty string. A bare address is trimmed
    // and lower-cased, and an empty header yields an empty address instead of an exception.
    const struct {
        QString header;
        QString address;
        std::optional<QString> name;
    } cases[] = {
        {"Ada Lovelace <Ada@Example.COM>", "ada@example.com", QString("Ada Lovelace")},
        {"\"\" <Quiet@X.test>", "quiet@x.test", std::nullopt},
        {"  Plain@Example.com ", "plain@example.com", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.header.toStdString());
        const auto [address, name] = GmailCodec::parseFromHeader(test.header);
        EXPECT_EQ(address, test.address);
        EXPECT_EQ(name, test.name);
    }
}

TEST(GmailCodec, DecodesBodiesThatAreNotValidUtf8AndMissesNothingWithoutAPayload)
{
    // The byte 0xE9 announces a three-byte UTF-8 sequence, but a space follows, so the sequence is
    // invalid. The rest of the text has to survive; what replaces the bad byte is left open.
    const Json message{{"id", "x"},
                       {"payload",
                        {{"mimeType", "text/plain"},
                         {"body", {{"data", base64Url(QByteArray("caf\xe9 ok"))}}}}}};
    const GmailBody body = GmailCodec::parseBody(message);
    ASSERT_TRUE(body.plainText.has_value());
    EXPECT_TRUE(body.plainText->endsWith(" ok"));
    EXPECT_EQ(body.html, std::nullopt);

    // A message with just an id is valid: the body is empty, the date is unset and the sender is
    // an empty string.
    const Json bare{{"id", "y"}};
    EXPECT_EQ(GmailCodec::parseBody(bare), GmailBody{});
    EXPECT_EQ(GmailCodec::parseMetadata(bare).date, std::nullopt);
    EXPECT_EQ(GmailCodec::parseMetadata(bare).fromAddress, "");
}

TEST(GmailCodec, RejectsMalformedMessages)
{
    // This message fails for its missing id, since its date is a valid number. The next one has an
    // id and fails for its date.
    EXPECT_THROW(GmailCodec::parseMetadata(Json{{"internalDate", "1"}}), FormatException);
    EXPECT_THROW(GmailCodec::parseMetadata(Json{{"id", "x"}, {"internalDate", "soon"}}), FormatException);
}

// The message with its random boundaries written as "MIX" and "ALT".
QString withNamedBoundaries(QString message)
{
    static const QRegularExpression declared(QStringLiteral("multipart/(mixed|alternative); boundary=\"([^\"]+)\""));
    // The match iterator keeps its own copy of the subject string, so changing message inside the
    // loop does not disturb the remaining matches.
    for (const auto& match : declared.globalMatch(message)) {
        const QString name = match.captured(1) == "mixed" ? "MIX" : "ALT";
        message.replace(match.captured(2), name);
    }
    return message;
}

// The message the Gmail provider sends for `draft`.
QString gmailMessage(const DraftMessage& draft)
{
    return QString::fromUtf8(buildOutgoingMessage(draft, "me@gmail.test", BccHeader::written));
}

QString declaredBoundary(const QString& message, const QString& kind)
{
    // kind goes into the pattern unescaped, so it must be a plain word. With no match the result
    // is an empty string, which the caller has to check for.
    const QRegularExpression declared("multipart/" + kind + "; boundary=\"([^\"]+)\"");
    return declared.match(message).captured(1);
}

TEST(GmailCodec, BuildsThePlainMessageThroughTheSharedWriter)
{
    const DraftMessage draft{.to = {"bob@x.test", "carol@y.test"},
                             .subject = QString("Grüße"),
                             .text = "Hi Bob,\nsee you.",
                             .rfcInReplyTo = QString("<m1@x>"),
                             .rfcReferences = {"<m0@x>", "<m1@x>"}};

    const QByteArray bytes = gmailMessage(draft).toUtf8();

    EXPECT_TRUE(bytes.contains("\r\nFrom: me@gmail.test\r\n") || bytes.startsWith("From: me@gmail.test\r\n"));
    EXPECT_TRUE(bytes.contains("\r\nTo: bob@x.test, carol@y.test\r\n"));
    EXPECT_TRUE(bytes.contains("\r\nIn-Reply-To: <m1@x>\r\n"));
    EXPECT_TRUE(bytes.contains("\r\nReferences: <m0@x> <m1@x>\r\n"));
    EXPECT_TRUE(bytes.contains("\r\nSubject: =?UTF-8?B?")) << bytes.constData();
    const MailMessage read = parseMimeMessage(bytes);
    EXPECT_EQ(read.subject, "Grüße");
    // The lone \n is written as CRLF, and the text is closed with a CRLF that the draft did not
    // have.
    EXPECT_EQ(read.plainText, "Hi Bob,\r\nsee you.\r\n");
}

TEST(GmailCodec, NestsTheAlternativeBlockInsideTheMixedBlockAndNamesBcc)
{
    // The attachment bytes start with a zero, so their length is passed explicitly; without it the
    // array would be empty.
    const DraftMessage draft{.cc = {"cc@x.test"},
                             .bcc = {"bcc@x.test"},
                             .text = "plain",
                             .html = QString("<b>rich</b>"),
                             .attachments = {{"a.bin", QByteArray("\x00\x01\xff", 3)}}};

    const QString message = withNamedBoundaries(gmailMessage(draft));

    EXPECT_TRUE(message.contains("\r\nBcc: bcc@x.test\r\n"));
    EXPECT_TRUE(message.contains("Content-Type: multipart/mixed; boundary=\"MIX\"\r\n"));
    // indexOf gives -1 for text it cannot find. Requiring the first offset to be positive and each
    // later one to exceed its predecessor catches a missing part as well as a wrong order.
    const qsizetype alternative = message.indexOf("--MIX\r\nContent-Type: multipart/alternative; boundary=\"ALT\"");
    const qsizetype plain = message.indexOf("--ALT\r\nContent-Type: text/plain");
    const qsizetype html = message.indexOf("--ALT\r\nContent-Type: text/html");
    const qsizetype attachment = message.indexOf("--MIX\r\nContent-Type: application/octet-stream");
    EXPECT_GT(alternative, 0);
    EXPECT_GT(plain, alternative);
    EXPECT_GT(html, plain);
    EXPECT_GT(message.indexOf("--ALT--"), html);
    EXPECT_GT(attachment, message.indexOf("--ALT--"));
    // The bytes 00 01 ff encode to "AAH/", and the blank line before them ends the part's headers.
    EXPECT_TRUE(message.contains("\r\n\r\nAAH/\r\n"));
}

TEST(GmailCodec, KeepsLineBreaksInHeaderValuesFromStartingNewHeaders)
{
    // The recipient, subject and file name each hold a line break followed by header-like text.
    // The draft has neither bcc nor html, so no legitimate Bcc or text/html header line can appear
    // in the output.
    const DraftMessage draft{.to = {"bob@x.test\r\nBcc: spy@evil.test"},
                             .subject = QString("Hello\r\nBcc: spy@evil.test\nX: y"),
                             .text = "line one\r\nline two",
                             .attachments = {{"a\r\nContent-Type: text/html.txt", QByteArray("x")}}};

    const QString message = gmailMessage(draft);

    EXPECT_FALSE(message.contains("\nBcc:"));
    EXPECT_FALSE(message.contains("\nX: y"));
    EXPECT_FALSE(message.contains("\nContent-Type: text/html"));
    const MailMessage read = parseMimeMessage(message.toUtf8());
    // CR and LF each turn into one space: "\r\n" leaves two after Hello, the single "\n" leaves
    // one before X.
    EXPECT_EQ(read.subject, "Hello  Bcc: spy@evil.test X: y");
    ASSERT_EQ(read.attachments.size(), 1u);
    EXPECT_EQ(read.attachments.front().filename, "a  Content-Type: text/html.txt");
    // The body keeps its own line breaks.
    EXPECT_EQ(read.plainText, "line one\r\nline two");
}

TEST(GmailCodec, ABodyHoldingABoundaryCanNeitherAddNorEndParts)
{
    // A forwarded message that carries its own multipart delimiters, as a
    // message built earlier would have written them.
    const QString forwarded = "---------- Forwarded ----------\r\n--=_fenro_mix_3d47e0\r\nContent-Type: text/html\r\n\r\n"
                              "<script>x</script>\r\n--=_fenro_alt_8f2c1a--\r\n--=_fenro_mix_3d47e0--\r\n";
    const DraftMessage draft{.to = {"bob@x.test"},
                             .text = forwarded,
                             .html = QString("<pre>") + forwarded + "</pre>",
                             .attachments = {{"a.bin", QByteArray("x")}}};

    const QString first = gmailMessage(draft);
    const QString second = gmailMessage(draft);

    for (const QString& kind : {QString("mixed"), QString("alternative")}) {
        SCOPED_TRACE(kind.toStdString());
        const QString boundary = declaredBoundary(first, kind);
        ASSERT_FALSE(boundary.isEmpty());
        EXPECT_NE(boundary, declaredBoundary(second, kind));
        EXPECT_FALSE(forwarded.contains(boundary));
        // Body, attachment and close; plain, html and close.
        const int delimiters = first.count("\r\n--" + boundary);
        // The search text is also a prefix of the closing delimiter, so the closing line is
        // counted along with the two that open parts.
        EXPECT_EQ(delimiters, 3);
    }
}

TEST(GmailCodec, EscapesQuotesAndBackslashesInAttachmentNames)
{
    const DraftMessage draft{.to = {"bob@x.test"}, .text = "x", .attachments = {{"a\"; x=\"y\\z.txt", QByteArray("x")}}};

    const QString message = gmailMessage(draft);

    // The name must stay one quoted value: its quotes and its backslash each get a backslash in
    // front, and the CRLF after the closing quote shows that nothing trails it.
    EXPECT_TRUE(message.contains("; name=\"a\\\"; x=\\\"y\\\\z.txt\"\r\n")) << message.toStdString();
    EXPECT_TRUE(message.contains("; filename=\"a\\\"; x=\\\"y\\\\z.txt\"\r\n"));
}

}  // namespace
}  // namespace fenro
