#include "mail/texts/search_highlight.h"

#include "core/text_folding.h"

namespace fenro {
namespace {

// Marks each character of the text that lies in an occurrence of a text.
// Positions are the folded text's; where folding changes the length they
// would not line up, and nothing is marked.
std::vector<bool> markedCharacters(const QString& plain, const std::vector<QString>& texts)
{
    std::vector<bool> marked(static_cast<std::size_t>(plain.size()), false);
    const QString folded = foldCase(plain);
    if (folded.size() != plain.size())
        return marked;
    for (const QString& text : texts) {
        if (text.isEmpty())
            continue;
        for (qsizetype at = folded.indexOf(text); at >= 0; at = folded.indexOf(text, at + 1)) {
            for (qsizetype i = at; i < at + text.size(); ++i)
                marked[static_cast<std::size_t>(i)] = true;
        }
    }
    return marked;
}

}  // namespace

QString highlightedText(const QString& plain, const std::vector<QString>& texts)
{
    const std::vector<bool> marked = markedCharacters(plain, texts);
    QString rich;
    qsizetype start = 0;
    while (start < plain.size()) {
        const bool bold = marked[static_cast<std::size_t>(start)];
        qsizetype end = start;
        while (end < plain.size() && marked[static_cast<std::size_t>(end)] == bold)
            ++end;
        const QString part = plain.mid(start, end - start).toHtmlEscaped();
        rich += bold ? QStringLiteral("<b>") + part + QStringLiteral("</b>") : part;
        start = end;
    }
    return rich;
}

}  // namespace fenro
