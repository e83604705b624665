#include "mime/html_nesting.h"

#include <QSet>

#include <algorithm>

namespace fenro {
namespace {

// Elements that never hold others, or that the next sibling closes.
const QSet<QString> nonNesting{
    "area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source", "track", "wbr",
    "keygen", "p", "li", "dt", "dd", "td", "th", "tr", "tbody", "thead", "tfoot", "colgroup", "option", "optgroup",
    "rb", "rt", "rp",
};

bool isNameCharacter(QChar character)
{
    return character.isLetterOrNumber() || character == QLatin1Char('-');
}

}  // namespace

int estimatedHtmlNesting(const QString& html)
{
    int depth = 0;
    int deepest = 0;
    for (qsizetype at = html.indexOf(QLatin1Char('<')); at >= 0; at = html.indexOf(QLatin1Char('<'), at + 1)) {
        const bool closing = at + 1 < html.size() && html.at(at + 1) == QLatin1Char('/');
        qsizetype end = at + (closing ? 2 : 1);
        const qsizetype start = end;
        while (end < html.size() && isNameCharacter(html.at(end)))
            ++end;
        if (end == start)
            continue;
        const QString name = html.mid(start, end - start).toLower();
        if (nonNesting.contains(name))
            continue;
        depth = closing ? std::max(0, depth - 1) : depth + 1;
        deepest = std::max(deepest, depth);
    }
    return deepest;
}

}  // namespace fenro
