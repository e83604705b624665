/*
 * Builds the MIME text of an outgoing draft and encodes it for Gmail. The helpers return lists of
 * lines without line ends, and buildRawMessage() joins them with CRLF at the end. The text part
 * stands directly under the message headers or, when there are attachments, becomes the first part
 * of a multipart/mixed body.
 */
#include "features/gmail/gmail_codec.h"

#include <QRegularExpression>
#include <QStringList>

namespace fenro {

namespace {

// The alternative part can be nested inside the mixed one, so the two boundaries must differ: with
// a shared one, the inner closing delimiter would end the whole message.
const QString alternativeBoundary = QStringLiteral("=_fenro_alt_8f2c1a");
const QString mixedBoundary = QStringLiteral("=_fenro_mix_3d47e0");
const QString plainContentType = QStringLiteral("Content-Type: text/plain; charset=\"UTF-8\"");
const QString htmlContentType = QStringLiteral("Content-Type: text/html; charset=\"UTF-8\"");
const QString eightBit = QStringLiteral("Content-Transfer-Encoding: 8bit");

// A header value on one line: every run of CR and LF becomes one space, so
// that no value can start a header line of its own.
QString oneLine(const QString& value)
{
    // For example, the subject "Hi\r\nBcc: x" becomes the single line "Hi Bcc: x".
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    QString line = value;
    return line.replace(lineBreaks, QStringLiteral(" "));
}

QString joined(const std::vector<QString>& values, const QString& separator)
{
    QStringList list;
    for (const QString& value : values)
        list << value;
    return oneLine(list.join(separator));
}

// Must choose by the same condition as innerBody(), since it announces the boundary that
// innerBody() writes.
QString innerContentType(const DraftMessage& draft)
{
    return draft.html ? QStringLiteral("Content-Type: multipart/alternative; boundary=\"%1\"").arg(alternativeBoundary)
                      : plainContentType;
}

QStringList innerBody(const DraftMessage& draft)
{
    if (!draft.html)
        return {draft.text};
    const QString delimiter = QStringLiteral("--") + alternativeBoundary;
    // Each empty string becomes the blank line that ends a part's headers. Plain text comes before
    // HTML because readers prefer the last alternative they can show.
    return {delimiter, plainContentType, eightBit, QString(), draft.text,
            delimiter, htmlContentType,  eightBit, QString(), *draft.html,
            delimiter + QStringLiteral("--")};
}

QStringList headerLines(const DraftMessage& draft, const QString& from)
{
    const QString separator = QStringLiteral(", ");
    QStringList lines{QStringLiteral("From: ") + oneLine(from), QStringLiteral("To: ") + joined(draft.to, separator)};
    if (!draft.cc.empty())
        lines << QStringLiteral("Cc: ") + joined(draft.cc, separator);
    // sendRaw() gets no separate recipient list, so blind copies have to be named in the message
    // too.
    if (!draft.bcc.empty())
        lines << QStringLiteral("Bcc: ") + joined(draft.bcc, separator);
    if (draft.subject)
        lines << QStringLiteral("Subject: ") + oneLine(*draft.subject);
    if (draft.rfcInReplyTo)
        lines << QStringLiteral("In-Reply-To: ") + oneLine(*draft.rfcInReplyTo);
    if (!draft.rfcReferences.empty())
        lines << QStringLiteral("References: ") + joined(draft.rfcReferences, QStringLiteral(" "));
    lines << QStringLiteral("MIME-Version: 1.0");
    return lines;
}

// Base64 turns the bytes into ASCII, so they pass unchanged through the text handling and the
// later UTF-8 conversion.
QStringList attachmentLines(const DraftAttachmentData& attachment)
{
    const QString name = QLatin1Char('"') + oneLine(attachment.name) + QLatin1Char('"');
    return {QStringLiteral("--") + mixedBoundary,
            QStringLiteral("Content-Type: application/octet-stream; name=") + name,
            QStringLiteral("Content-Disposition: attachment; filename=") + name,
            QStringLiteral("Content-Transfer-Encoding: base64"),
            QString(),
            QString::fromLatin1(attachment.bytes.toBase64())};
}

}  // namespace

QString GmailCodec::buildRawMessage(const DraftMessage& draft, const QString& from)
{
    QStringList headers = headerLines(draft, from);
    QStringList body;
    if (draft.attachments.empty()) {
        headers << innerContentType(draft);
        // With HTML, each alternative part states its own encoding; only bare plain text needs the
        // line here.
        if (!draft.html)
            headers << eightBit;
        body = innerBody(draft);
    } else {
        headers << QStringLiteral("Content-Type: multipart/mixed; boundary=\"%1\"").arg(mixedBoundary);
        body << QStringLiteral("--") + mixedBoundary << innerContentType(draft);
        if (!draft.html)
            body << eightBit;
        // The empty string ends the headers of the first part, which without attachments are
        // headers of the message itself.
        body << QString() << innerBody(draft);
        for (const auto& attachment : draft.attachments)
            body << attachmentLines(attachment);
        body << QStringLiteral("--") + mixedBoundary + QStringLiteral("--");
    }
    const QString crlf = QStringLiteral("\r\n");
    // The first CRLF ends the last header line, the second makes the blank line that separates
    // headers from body.
    const QString message = headers.join(crlf) + crlf + crlf + body.join(crlf);
    // The parts declare UTF-8, so the text is converted before encoding; the base64url result is
    // plain ASCII, which fromLatin1 keeps exactly.
    return QString::fromLatin1(message.toUtf8().toBase64(QByteArray::Base64UrlEncoding));
}

}  // namespace fenro
