/*
 * Builds outgoing mail from drafts and checks it in two ways: on the raw bytes, for line lengths,
 * encodings and header forms, and by parsing the bytes again to see that subject, texts and file
 * names come back unchanged. The small helpers cut the raw message into lines, headers and encoded
 * part bodies. They are plain text searches that rely on CRLF line ends and on the exact spelling
 * of header names, so a change in how the builder writes headers can break them although the mail
 * is still valid.
 */
#include "mail/composing/mime_message_builder.h"
#include "mime/mime_message_parser.h"

#include <gtest/gtest.h>

#include <QList>
#include <algorithm>
#include <optional>

namespace fenro {
namespace {

// Splits at LF only, so each line keeps its CR and the callers have to allow for it.
QList<QByteArray> linesOf(const QByteArray& raw)
{
    return raw.split('\n');
}

// The message's text with its CRLF line ends read as LF, as the person typed it.
std::optional<QString> typed(const std::optional<QString>& text)
{
    // A missing text stays missing, so a comparison still tells it from an empty one.
    if (!text)
        return text;
    return QString(*text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Length of the longest line without its line end: "ab\r\n" counts as 2.
qsizetype longestLine(const QByteArray& raw)
{
    qsizetype longest = 0;
    for (const QByteArray& line : linesOf(raw))
        longest = std::max(longest, line.endsWith('\r') ? line.size() - 1 : line.size());
    return longest;
}

bool allAscii(const QByteArray& raw)
{
    // The cast matters where char is signed: a byte such as 0xe9 would be negative there and pass
    // as smaller than 0x80.
    return std::all_of(raw.begin(), raw.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

// Looks only in the message's own headers, before the first blank line, and gives the first
// matching line. Continuation lines of a folded header are left out, and an absent header gives an
// empty result.
QByteArray headerLine(const QByteArray& raw, const QByteArray& name)
{
    const QByteArray head = raw.left(raw.indexOf("\r\n\r\n"));
    for (const QByteArray& line : head.split('\n')) {
        if (line.startsWith(name + ": "))
            return line.trimmed();
    }
    return {};
}

// The encoded bodies of the parts whose headers hold `header`: what stands
// between their headers and the next delimiter.
QList<QByteArray> partBodies(const QByteArray& raw, const QByteArray& header)
{
    QList<QByteArray> bodies;
    for (qsizetype at = raw.indexOf(header); at >= 0; at = raw.indexOf(header, at + 1)) {
        // The 4 steps over the blank line, CRLF CRLF, that ends the part's headers.
        const qsizetype start = raw.indexOf("\r\n\r\n", at) + 4;
        const qsizetype end = raw.indexOf("\r\n--", start);
        bodies << raw.mid(start, end - start).trimmed();
    }
    return bodies;
}

// Longer than the 998 characters a mail line may have, so it passes only if the builder breaks it
// up.
const QString longLine = QString(1500, QLatin1Char('x'));
const QString portuguese = QStringLiteral("Relatório do mês — ação ✓");

TEST(OutgoingMessageEncoding, KeepsEveryLineShortAndEveryByteAsciiWhateverTheContent)
{
    const DraftMessage draft{.to = {QStringLiteral("José Ñandú <jose@example.com>")},
                             .subject = portuguese + QLatin1Char(' ') + QString(300, QLatin1Char('y')),
                             .text = longLine + QStringLiteral("\n") + portuguese,
                             .html = QStringLiteral("<p>") + longLine + QStringLiteral("</p><p>") + portuguese +
                                     QStringLiteral("</p>"),
                             .attachments = {{.name = QStringLiteral("relatório ✓.pdf"),
                                              .bytes = QByteArray(5000, '\xe9')}}};

    const QByteArray raw = buildOutgoingMessage(draft, QStringLiteral("me@example.com"));

    EXPECT_LE(longestLine(raw), 998);
    // The plain text and the HTML make two such parts. Lines in quoted-printable may have at most
    // 76 characters, a tighter limit than that for the message as a whole.
    const QList<QByteArray> encodedBodies = partBodies(raw, "Content-Transfer-Encoding: quoted-printable");
    ASSERT_EQ(encodedBodies.size(), 2);
    for (const QByteArray& body : encodedBodies)
        EXPECT_LE(longestLine(body), 76) << body.constData();
    EXPECT_TRUE(allAscii(raw));
    EXPECT_FALSE(raw.contains("8bit"));
    const MailMessage read = parseMimeMessage(raw);
    EXPECT_EQ(read.subject, *draft.subject);
    // The parsed text has CRLF line ends where the draft has LF, so both texts are compared after
    // that difference is removed.
    EXPECT_EQ(typed(read.plainText), draft.text);
    EXPECT_EQ(typed(read.html), draft.html);
    // The parser gives back the bare address, without the display name.
    EXPECT_EQ(read.to, std::vector<QString>{QStringLiteral("jose@example.com")});
    ASSERT_EQ(read.attachments.size(), 1u);
    EXPECT_EQ(read.attachments.front().filename, QStringLiteral("relatório ✓.pdf"));
}

TEST(OutgoingMessageEncoding, WritesNonAsciiHeadersAsEncodedWordsAndFileNamesAsParameters)
{
    const DraftMessage draft{.to = {QStringLiteral("José <jose@example.com>")},
                             .subject = portuguese,
                             .text = QStringLiteral("x"),
                             .attachments = {{.name = QStringLiteral("relatório.pdf"), .bytes = "x"}}};

    const QByteArray raw = buildOutgoingMessage(draft, QStringLiteral("me@example.com"));

    EXPECT_TRUE(allAscii(raw));
    EXPECT_TRUE(headerLine(raw, "Subject").startsWith("Subject: =?UTF-8?B?")) << raw.constData();
    EXPECT_TRUE(headerLine(raw, "To").startsWith("To: =?")) << raw.constData();
    // Only the display name is encoded. The address has to stay readable as it is, outside the
    // encoded word.
    EXPECT_TRUE(headerLine(raw, "To").endsWith("?= <jose@example.com>")) << raw.constData();
    EXPECT_TRUE(raw.contains("; filename*=")) << raw.constData();
    EXPECT_EQ(parseMimeMessage(raw).subject, portuguese);
    EXPECT_EQ(parseMimeMessage(raw).attachments.at(0).filename, QStringLiteral("relatório.pdf"));
}

TEST(OutgoingMessageEncoding, WritesAttachmentsAsBase64InLinesOfSeventySixCharacters)
{
    QByteArray bytes;
    // Runs through the values 0 to 250 again and again, so the data holds NUL, CR, LF and bytes
    // above 0x7f, which only an encoding keeps intact.
    for (int index = 0; index < 4000; ++index)
        bytes.append(static_cast<char>(index % 251));
    const DraftMessage draft{.to = {QStringLiteral("a@example.com")},
                             .text = QStringLiteral("x"),
                             .attachments = {{.name = QStringLiteral("a.bin"), .bytes = bytes}}};

    const QByteArray raw = buildOutgoingMessage(draft, QStringLiteral("me@example.com"));

    const QList<QByteArray> lines = partBodies(raw, "Content-Transfer-Encoding: base64").value(0).split('\n');
    ASSERT_GT(lines.size(), 2);
    // 4000 bytes become 5336 base64 characters: 70 full lines of 76 and a last one of 16. The last
    // line is therefore checked apart.
    for (qsizetype index = 0; index + 1 < lines.size(); ++index)
        EXPECT_EQ(lines.at(index).trimmed().size(), 76) << index;
    EXPECT_LE(lines.last().trimmed().size(), 76);
    // The joined lines still hold their CRs, which fromBase64 skips by default.
    EXPECT_EQ(QByteArray::fromBase64(lines.join()), bytes);
}

// In multipart/alternative the later part is the preferred one, so with the HTML first, mail
// programs would tend to show the plain text.
TEST(OutgoingMessageEncoding, SendsHtmlAsAnAlternativeToPlainTextPlainFirst)
{
    const DraftMessage draft{.to = {QStringLiteral("a@example.com")},
                             .text = QStringLiteral("plain"),
                             .html = QStringLiteral("<b>rich</b>")};

    const QByteArray raw = buildOutgoingMessage(draft, QStringLiteral("me@example.com"));

    EXPECT_TRUE(headerLine(raw, "Content-Type").startsWith("Content-Type: multipart/alternative;"));
    const qsizetype plain = raw.indexOf("Content-Type: text/plain");
    const qsizetype html = raw.indexOf("Content-Type: text/html");
    // Has to hold before the comparison below: a missing plain part gives -1, and any HTML
    // position would be greater than that.
    ASSERT_GT(plain, 0);
    EXPECT_GT(html, plain);
    EXPECT_EQ(raw.count("Content-Transfer-Encoding: quoted-printable"), 2);
}

TEST(OutgoingMessageEncoding, NamesBccRecipientsOnlyWhenAsked)
{
    const DraftMessage draft{.to = {QStringLiteral("a@example.com")},
                             .bcc = {QStringLiteral("hidden@example.com")},
                             .text = QStringLiteral("x")};

    EXPECT_FALSE(buildOutgoingMessage(draft, QStringLiteral("me@example.com")).contains("hidden@example.com"));
    // The default leaves the hidden recipient out of the message altogether. Only
    // BccHeader::written puts the line in.
    EXPECT_EQ(headerLine(buildOutgoingMessage(draft, QStringLiteral("me@example.com"), BccHeader::written), "Bcc"),
              "Bcc: hidden@example.com");
}

}  // namespace
}  // namespace fenro
