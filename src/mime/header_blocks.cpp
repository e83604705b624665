#include "mime/header_blocks.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <vector>

namespace fenro {
namespace {

bool isHeaderLine(const QByteArray& line)
{
    static const QRegularExpression header(QStringLiteral(R"(^[!-9;-~]+[ \t]*:)"));
    return line.startsWith(' ') || line.startsWith('\t') || header.match(QString::fromLatin1(line)).hasMatch();
}

qsizetype lineEnd(const QByteArray& raw, qsizetype start)
{
    const qsizetype end = raw.indexOf('\n', start);
    return end < 0 ? raw.size() : end;
}

QByteArray lineAt(const QByteArray& raw, qsizetype start)
{
    QByteArray line = raw.mid(start, lineEnd(raw, start) - start);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// Where the first line from `start` that is no header begins, or -1 when the
// block ends with an empty line (or the text ends) first.
qsizetype firstLineAfterHeaders(const QByteArray& raw, qsizetype start, bool mboxSeparatorAllowed)
{
    for (qsizetype at = start; at < raw.size(); at = lineEnd(raw, at) + 1) {
        const QByteArray line = lineAt(raw, at);
        if (line.isEmpty())
            return -1;
        const bool mboxSeparator = mboxSeparatorAllowed && at == start && line.startsWith("From ");
        if (!mboxSeparator && !isHeaderLine(line))
            return at;
    }
    return -1;
}

// The boundaries the message's multipart headers name.
QList<QByteArray> boundariesOf(const QByteArray& raw)
{
    static const QRegularExpression parameter(QStringLiteral(R"re(\bboundary\s*=\s*(?:"([^"\r\n]+)"|([^\s;"]+)))re"),
                                              QRegularExpression::CaseInsensitiveOption);
    QList<QByteArray> boundaries;
    for (const QRegularExpressionMatch& match : parameter.globalMatch(QString::fromLatin1(raw))) {
        const QByteArray boundary = (match.captured(1) + match.captured(2)).toLatin1();
        if (!boundaries.contains(boundary))
            boundaries << boundary;
    }
    return boundaries;
}

// Where each part of `boundary` needs the empty line its writer left out.
void addPartBodyStarts(const QByteArray& raw, const QByteArray& boundary, std::vector<qsizetype>& into)
{
    const QByteArray delimiter = "--" + boundary;
    for (qsizetype at = raw.indexOf(delimiter); at >= 0; at = raw.indexOf(delimiter, at + delimiter.size())) {
        if ((at > 0 && raw.at(at - 1) != '\n') || lineAt(raw, at).trimmed() != delimiter)
            continue;
        if (const qsizetype body = firstLineAfterHeaders(raw, lineEnd(raw, at) + 1, false); body >= 0)
            into.push_back(body);
    }
}

}  // namespace

QByteArray withHeaderBlocksEnded(const QByteArray& raw)
{
    std::vector<qsizetype> bodyStarts;
    if (const qsizetype body = firstLineAfterHeaders(raw, 0, true); body > 0)
        bodyStarts.push_back(body);
    for (const QByteArray& boundary : boundariesOf(raw))
        addPartBodyStarts(raw, boundary, bodyStarts);
    if (bodyStarts.empty())
        return raw;
    std::sort(bodyStarts.begin(), bodyStarts.end());
    bodyStarts.erase(std::unique(bodyStarts.begin(), bodyStarts.end()), bodyStarts.end());
    QByteArray ended;
    ended.reserve(raw.size() + 2 * static_cast<qsizetype>(bodyStarts.size()));
    qsizetype copied = 0;
    for (const qsizetype start : bodyStarts) {
        ended += QByteArrayView(raw).sliced(copied, start - copied);
        ended += "\r\n";
        copied = start;
    }
    ended += QByteArrayView(raw).sliced(copied);
    return ended;
}

}  // namespace fenro
