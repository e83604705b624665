/*
 * Packs several calls into one multipart/mixed request and takes the combined answer apart again.
 * requestOf() numbers the calls from 0 in their Content-ID, and answersOf() uses that number to
 * put each answer in its call's place, so the parts may arrive in any order. Reading goes from the
 * outside in: the content type gives the boundary, the boundary gives the parts, and each part
 * holds its own headers, then a status line, then HTTP headers and a body. A bad boundary, part,
 * call number or status line ends in FormatException.
 */
#include "mail/gmail/gmail_batch.h"

#include "net/retry_policy.h"
#include "parsers/format_exception.h"

#include <QRandomGenerator>

#include <optional>
#include <utility>

namespace fenro::gmailBatch {

namespace {

// The two prefixes belong together: the call named "call-3" is answered as "response-call-3", so a
// change to one needs the same change to the other.
const QByteArray callIdPrefix = "call-";
const QByteArray answerIdPrefix = "response-call-";

[[noreturn]] void unreadable()
{
    throw FormatException(QStringLiteral("Gmail's batch answer could not be read."));
}

// A delimiter that also occurred in the content would cut a part in two, so boundaries are drawn
// until one is absent from it.
QByteArray boundaryOutside(const QByteArray& content)
{
    for (;;) {
        const QByteArray boundary = "batch_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        if (!content.contains(boundary))
            return boundary;
    }
}

// Header lines up to the first empty line, and what follows it.
struct Section {
    QList<std::pair<QByteArray, QByteArray>> headers{};
    QByteArray rest{};

    // Gives the first match. An absent header and an empty one look the same to the caller.
    QByteArray header(const QByteArray& name) const
    {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
};

// Runs twice on each part of an answer: first on the part's own headers, then on those of the HTTP
// response inside. "A: b", an empty line and "text" give the header A with value b, and "text" as
// the rest.
Section sectionOf(const QByteArray& text)
{
    Section section;
    qsizetype lineStart = 0;
    for (;;) {
        qsizetype lineEnd = text.indexOf('\n', lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        // Trimming removes the carriage return, so lines ending in CRLF and in a bare line feed
        // read alike.
        const QByteArray line = text.mid(lineStart, lineEnd - lineStart).trimmed();
        lineStart = lineEnd + 1;
        // The second test stops the scan when the text runs out before an empty line.
        if (line.isEmpty() || lineStart > text.size())
            break;
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            section.headers.emplaceBack(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
        else
            section.headers.emplaceBack(line, QByteArray());
    }
    section.rest = lineStart < text.size() ? text.mid(lineStart) : QByteArray();
    return section;
}

QByteArray boundaryOf(const QByteArray& contentType)
{
    const qsizetype at = contentType.indexOf("boundary=");
    if (!contentType.trimmed().toLower().startsWith("multipart/mixed") || at < 0)
        unreadable();
    // sizeof counts the terminating zero, hence the 1 taken off: 10 - 1 skips the nine characters
    // of "boundary=". What follows is cut at the next semicolon and loses its quotes, so
    // boundary="abc"; x=y gives abc.
    QByteArray boundary = contentType.mid(at + qsizetype(sizeof("boundary=")) - 1);
    const qsizetype end = boundary.indexOf(';');
    if (end >= 0)
        boundary.truncate(end);
    boundary = boundary.trimmed();
    if (boundary.size() >= 2 && boundary.startsWith('"') && boundary.endsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    if (boundary.isEmpty())
        unreadable();
    return boundary;
}

// The parts between the delimiters of `boundary`.
QList<QByteArray> partsOf(const QByteArray& body, const QByteArray& boundary)
{
    const QByteArray delimiter = "--" + boundary;
    QList<QByteArray> parts;
    qsizetype at = body.indexOf(delimiter);
    while (at >= 0) {
        const qsizetype start = at + delimiter.size();
        // The closing delimiter is the one successful way out. An answer cut off before it reaches
        // unreadable() instead of passing for a shorter list.
        if (body.mid(start, 2) == "--")
            return parts;
        const qsizetype next = body.indexOf(delimiter, start);
        // A part begins on the line after its delimiter.
        const qsizetype content = body.indexOf('\n', start) + 1;
        // `content` is 0 when no line break follows the delimiter, because indexOf() then gives
        // -1.
        if (next < 0 || content == 0 || content > next)
            break;
        parts.append(body.mid(content, next - content));
        at = next;
    }
    unreadable();
}

// The index of the call a part answers, from "<response-call-N>".
std::optional<std::size_t> callIndexOf(const Section& part)
{
    // "<response-call-7>" gives 7. A missing or foreign id gives none, which answersOf() treats as
    // unreadable.
    QByteArray id = part.header("Content-ID");
    if (id.startsWith('<') && id.endsWith('>'))
        id = id.mid(1, id.size() - 2);
    if (!id.startsWith(answerIdPrefix))
        return std::nullopt;
    bool ok = false;
    const qulonglong index = id.mid(answerIdPrefix.size()).toULongLong(&ok);
    return ok ? std::optional<std::size_t>(std::size_t(index)) : std::nullopt;
}

// The status code of "HTTP/1.1 200 OK".
int statusOf(const QByteArray& statusLine)
{
    const QList<QByteArray> words = statusLine.split(' ');
    bool ok = false;
    // `ok` stays false when the line is too short or does not start with "HTTP/", so the one check
    // below covers these cases and a status that is not a number.
    const int status = words.size() >= 2 && words.first().startsWith("HTTP/") ? words.at(1).toInt(&ok) : 0;
    if (!ok)
        unreadable();
    return status;
}

}  // namespace

BearerJsonClient::Payload requestOf(const BearerJsonClient& client, const std::vector<BearerJsonClient::Request>& calls)
{
    QList<QByteArray> requestLines;
    for (const auto& call : calls)
        requestLines.append(QByteArray(call.method) + ' ' + client.target(call).toLatin1() + " HTTP/1.1");
    // The request lines are complete before the boundary is chosen, since it must not occur in
    // them.
    const QByteArray boundary = boundaryOutside(requestLines.join('\n'));
    QByteArray body;
    for (qsizetype index = 0; index < requestLines.size(); ++index) {
        body += "--" + boundary + "\r\n";
        body += "Content-Type: application/http\r\n";
        body += "Content-ID: <" + callIdPrefix + QByteArray::number(index) + ">\r\n\r\n";
        // The empty line ends the inner request right after its request line. No headers or body
        // of a call are written.
        body += requestLines.at(index) + "\r\n\r\n";
    }
    body += "--" + boundary + "--\r\n";
    return {.contentType = "multipart/mixed; boundary=" + boundary, .bytes = body};
}

std::vector<BatchCallAnswer> answersOf(const BearerJsonClient::RawResponse& response, std::size_t callCount)
{
    std::vector<std::optional<BatchCallAnswer>> answers(callCount);
    for (const QByteArray& text : partsOf(response.body, boundaryOf(response.contentType))) {
        const Section part = sectionOf(text);
        const auto index = callIndexOf(part);
        // The range check has to precede the indexing below, as the number comes from the server.
        if (!index || *index >= callCount)
            unreadable();
        const qsizetype statusEnd = part.rest.indexOf('\n');
        const Section answer = sectionOf(part.rest.mid(statusEnd + 1));
        // The status line and Retry-After belong to the single call, so each answer carries its
        // own status and delay.
        answers[*index] = BatchCallAnswer{
            .response = BearerJsonClient::decoded(statusOf(part.rest.left(statusEnd).trimmed()), answer.rest),
            .retryAfter = retryAfterSeconds(answer.header("Retry-After"))};
    }
    return everyCallAnswered(std::move(answers));
}

}  // namespace fenro::gmailBatch
