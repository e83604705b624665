#include "mail/texts/message_preview.h"

#include <algorithm>

namespace fenro {

QString previewOf(const QString& body)
{
    // Only the characters that show are copied: a body of megabytes on one
    // line must not travel into every list row.
    qsizetype start = 0;
    while (start < body.size() && body.at(start).isSpace())
        ++start;
    qsizetype end = body.size();
    while (end > start && body.at(end - 1).isSpace())
        --end;
    QString preview = body.mid(start, std::min<qsizetype>(previewLength, end - start));
    preview.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return preview;
}

std::optional<QString> previewOf(const std::optional<QString>& body)
{
    if (!body)
        return std::nullopt;
    return previewOf(*body);
}

}  // namespace fenro
