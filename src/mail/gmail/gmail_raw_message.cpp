/*
 * Turns a draft into the base64url text of a complete MIME message. The headers, the inner body
 * (plain text, or plain text and HTML as alternatives) and the attachments are each built as lists
 * of lines without line ends, and buildRawMessage joins them with CRLF at the end. An empty string
 * in a list is therefore a blank line. Both boundaries are chosen before any line is built, since
 * headers and delimiters must name the same ones.
 */
#include "mail/gmail/gmail_codec.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

namespace fenro {

namespace {

// The delimiters of the message's two multipart levels.
struct Boundaries {
    QString alternative{};
    QString mixed{};
};
const QString plainContentType = QStringLiteral("Content-Type: text/plain; charset=\"UTF-8\"");
const QString htmlContentType = QStringLiteral("Content-Type: text/html; charset=\"UTF-8\"");
// Bodies go out unencoded, which fits the UTF-8 conversion of the whole message in
// buildRawMessage.
const QString eightBit = QStringLiteral("Content-Transfer-Encoding: 8bit");

// A header value on one line: every run of CR and LF becomes one space, so
// that no value can start a header line of its own.
QString oneLine(const QString& value)
{
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    QString line = value;
    return line.replace(lineBreaks, QStringLiteral(" "));
}

// A value inside double quotes, with its quotes and backslashes escaped
// (RFC 2045 quoted-string), so that a file name cannot end the parameter.
QString quoted(const QString& value)
{
    QString escaped = oneLine(value);
    // Backslashes go first; otherwise those put before the quotes would be doubled again. A name
    // a"b\c becomes "a\"b\\c".
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Random text that occurs nowhere in `content`, so that no line of a body
// can be taken for a delimiter and add or end a part.
QString boundaryOutside(const QString& content, const QString& kind)
{
    for (;;) {
        const quint64 random = QRandomGenerator::global()->generate64();
        // The number is padded to 16 hex digits: kind "alt" with 255 gives
        // =_fenro_alt_00000000000000ff. Because of the "=", the boundary parameter has to stand in
        // quotes.
        QString candidate = QStringLiteral("=_fenro_%1_%2").arg(kind).arg(random, 16, 16, QLatin1Char('0'));
        if (!content.contains(candidate))
            return candidate;
    }
}

Boundaries boundariesFor(const DraftMessage& draft)
{
    QString content = draft.text + draft.html.value_or(QString());
    // Only the attachments' names are searched, not their bytes: those are written in standard
    // base64, which has no underscore and so cannot contain a boundary.
    for (const auto& attachment : draft.attachments)
        content += attachment.name;
    QString alternative = boundaryOutside(content, QStringLiteral("alt"));
    QString mixed = boundaryOutside(content + alternative, QStringLiteral("mix"));
    return {.alternative = std::move(alternative), .mixed = std::move(mixed)};
}

QString joined(const std::vector<QString>& values, const QString& separator)
{
    QStringList list;
    for (const QString& value : values)
        list << value;
    // Cleaning after the join covers every value at once; an empty list gives an empty string.
    return oneLine(list.join(separator));
}

QString innerContentType(const DraftMessage& draft, const Boundaries& boundaries)
{
    return draft.html
               ? QStringLiteral("Content-Type: multipart/alternative; boundary=\"%1\"").arg(boundaries.alternative)
               : plainContentType;
}

QStringList innerBody(const DraftMessage& draft, const Boundaries& boundaries)
{
    if (!draft.html)
        return {draft.text};
    const QString delimiter = QStringLiteral("--") + boundaries.alternative;
    // The blank line ends each part's headers. HTML comes last because readers prefer the last
    // alternative they can show.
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
    // The recipients travel only in these headers, so blind copies have to be written here too.
    if (!draft.bcc.empty())
        lines << QStringLiteral("Bcc: ") + joined(draft.bcc, separator);
    if (draft.subject)
        lines << QStringLiteral("Subject: ") + oneLine(*draft.subject);
    if (draft.rfcMessageId)
        lines << QStringLiteral("Message-ID: ") + oneLine(*draft.rfcMessageId);
    if (draft.rfcInReplyTo)
        lines << QStringLiteral("In-Reply-To: ") + oneLine(*draft.rfcInReplyTo);
    if (!draft.rfcReferences.empty())
        lines << QStringLiteral("References: ") + joined(draft.rfcReferences, QStringLiteral(" "));
    // The list stops short of Content-Type, which buildRawMessage appends according to the
    // attachments.
    lines << QStringLiteral("MIME-Version: 1.0");
    return lines;
}

QStringList attachmentLines(const DraftAttachmentData& attachment, const Boundaries& boundaries)
{
    const QString name = quoted(attachment.name);
    // Opens a part but does not close the multipart; the caller writes the final delimiter after
    // the last attachment.
    return {QStringLiteral("--") + boundaries.mixed,
            QStringLiteral("Content-Type: application/octet-stream; name=") + name,
            QStringLiteral("Content-Disposition: attachment; filename=") + name,
            QStringLiteral("Content-Transfer-Encoding: base64"),
            QString(),
            QString::fromLatin1(attachment.bytes.toBase64())};
}

}  // namespace

QString GmailCodec::buildRawMessage(const DraftMessage& draft, const QString& from)
{
    const Boundaries boundaries = boundariesFor(draft);
    QStringList headers = headerLines(draft, from);
    QStringList body;
    // Without attachments the inner body is the message itself, and the mixed boundary stays
    // unused.
    if (draft.attachments.empty()) {
        headers << innerContentType(draft, boundaries);
        // Only a plain body needs the encoding line here; the alternatives each carry their own.
        if (!draft.html)
            headers << eightBit;
        body = innerBody(draft, boundaries);
    } else {
        headers << QStringLiteral("Content-Type: multipart/mixed; boundary=\"%1\"").arg(boundaries.mixed);
        // The inner content type now heads the first mixed part instead of the message, so a blank
        // line must follow it before the body.
        body << QStringLiteral("--") + boundaries.mixed << innerContentType(draft, boundaries);
        if (!draft.html)
            body << eightBit;
        body << QString() << innerBody(draft, boundaries);
        for (const auto& attachment : draft.attachments)
            body << attachmentLines(attachment, boundaries);
        body << QStringLiteral("--") + boundaries.mixed + QStringLiteral("--");
    }
    const QString crlf = QStringLiteral("\r\n");
    // The first CRLF ends the last header and the second makes the blank line before the body.
    const QString message = headers.join(crlf) + crlf + crlf + body.join(crlf);
    return QString::fromLatin1(message.toUtf8().toBase64(QByteArray::Base64UrlEncoding));
}

}  // namespace fenro
