/*
 * Turns plain text into HTML in one pass over the pattern's matches, copying the escaped text
 * between them and wrapping each accepted address in a numbered link. The targets themselves go
 * into `links`, and the HTML refers to them by index.
 */
#include "mime/plain_text_links.h"

#include <QRegularExpression>

namespace fenro {
namespace {

const QRegularExpression& linkPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"re(\b(?:(?:https?://|www\.)[^\s<>"]+|[\w.%+-]+@[\w-]+(?:\.[\w-]+)*\.[a-z]{2,}))re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// A web address written in a sentence rarely ends with its full stop or
// closing bracket.
QString withoutTrailingPunctuation(QString text)
{
    static const QString trailing = QStringLiteral(".,;:!?)]}'\"");
    while (!text.isEmpty() && trailing.contains(text.back()))
        text.chop(1);
    return text;
}

QUrl targetOf(const QString& written)
{
    if (written.contains(QLatin1Char('@')) && !written.contains(QLatin1Char('/')))
        return QUrl(QStringLiteral("mailto:") + written);
    if (written.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return QUrl(QStringLiteral("https://") + written, QUrl::StrictMode);
    return QUrl(written, QUrl::StrictMode);
}

}  // namespace

SanitisedHtml plainTextWithLinks(const QString& text)
{
    SanitisedHtml linked{.html = QStringLiteral("<div style=\"white-space: pre-wrap\">")};
    qsizetype copied = 0;
    for (const QRegularExpressionMatch& match : linkPattern().globalMatch(text)) {
        const QString written = withoutTrailingPunctuation(match.captured(0));
        const QUrl target = targetOf(written);
        // A rejected match leaves `copied` where it is, so its text goes out later as ordinary
        // text.
        if (written.isEmpty() || !isOpenableLink(target))
            continue;
        linked.html += text.mid(copied, match.capturedStart() - copied).toHtmlEscaped();
        // The index is taken before the push below, so the first link gets 0.
        linked.html += QStringLiteral("<a href=\"") + linkReference(static_cast<qsizetype>(linked.links.size()))
                       + QStringLiteral("\">") + written.toHtmlEscaped() + QStringLiteral("</a>");
        linked.links.push_back(MailLink{.target = target, .text = written});
        copied = match.capturedStart() + written.size();
    }
    linked.html += text.mid(copied).toHtmlEscaped() + QStringLiteral("</div>");
    return linked;
}

}  // namespace fenro
