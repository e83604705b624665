#include "mime/in_reply_to.h"

#include <QRegularExpression>

namespace fenro {

namespace {

const QByteArray fieldName = QByteArrayLiteral("In-Reply-To:");

bool isContinuation(const QByteArray& line)
{
    return !line.isEmpty() && (line.front() == ' ' || line.front() == '\t');
}

bool startsField(const QByteArray& line)
{
    return line.size() >= fieldName.size() && line.first(fieldName.size()).compare(fieldName, Qt::CaseInsensitive) == 0;
}

// The unfolded value of the first In-Reply-To field of the header block.
std::optional<QByteArray> fieldValue(const QByteArray& raw)
{
    std::optional<QByteArray> value;
    qsizetype position = 0;
    while (position < raw.size()) {
        qsizetype end = raw.indexOf('\n', position);
        if (end < 0)
            end = raw.size();
        QByteArray line = raw.mid(position, end - position);
        if (line.endsWith('\r'))
            line.chop(1);
        position = end + 1;
        if (line.isEmpty())
            break;
        if (value && isContinuation(line))
            *value += ' ' + line.trimmed();
        else if (value)
            break;
        else if (startsField(line))
            value = line.mid(fieldName.size()).trimmed();
    }
    return value;
}

}  // namespace

std::optional<QString> inReplyToOf(const QByteArray& raw)
{
    static const QRegularExpression messageId(QStringLiteral("<[^<>\\s]+>"));
    const std::optional<QByteArray> value = fieldValue(raw);
    if (!value)
        return std::nullopt;
    const QRegularExpressionMatch match = messageId.match(QString::fromUtf8(*value));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured();
}

}  // namespace fenro
