/*
 * Chooses what the reader shows for a stored body and marks search matches in it. readerBodyFor
 * picks the HTML part, the plain part or the preview, and sets `rich` to tell whether the text is
 * markup. withMatchesMarked relies on that flag: it walks between the tags of rich text, but
 * treats plain text as raw and wraps it.
 */
#include "ui/reader/reader_body.h"

#include "mail/texts/long_text.h"
#include "mail/texts/search_highlight.h"
#include "mime/html_sanitizer.h"
#include "mime/plain_text_links.h"

namespace fenro {
namespace {

// Text between tags as the sanitiser escaped it: it writes exactly these
// entities, and '<' and '>' nowhere else than around its tags.
QString unescapedText(QString escaped)
{
    // "&amp;" must come last. "&amp;lt;" stands for the literal text "&lt;"; replacing the
    // ampersand first would turn it into "<".
    return escaped.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

QString sanitisedHtmlWithMatchesMarked(const QString& html, const std::vector<QString>& matched)
{
    QString marked;
    qsizetype at = 0;
    while (at < html.size()) {
        const qsizetype tagStart = html.indexOf(u'<', at);
        const qsizetype textEnd = tagStart < 0 ? html.size() : tagStart;
        // Unescaped first, so that matches are looked for in the text as read: a search for "a&b"
        // could not match "a&amp;b".
        marked += highlightedText(unescapedText(html.mid(at, textEnd - at)), matched);
        if (tagStart < 0)
            break;
        const qsizetype tagEnd = html.indexOf(u'>', tagStart);
        // In "a<b>x</b>" the first round marks "a", copies "<b>" and goes on at index 4, the "x".
        // A tag without its end is copied through to the end of the text.
        at = tagEnd < 0 ? html.size() : tagEnd + 1;
        marked += html.mid(tagStart, at - tagStart);
    }
    return marked;
}

}  // namespace

ReaderBody readerBodyFor(const std::optional<StoredBody>& body, const StoredMessage& message)
{
    if (body && body->html && !body->html->trimmed().isEmpty()) {
        SanitisedHtml sanitised = sanitizeMailHtmlWithLinks(*body->html);
        return ReaderBody{.rich = true, .text = std::move(sanitised.html), .links = std::move(sanitised.links)};
    }
    if (!body || !body->plainText)
        return ReaderBody{.rich = false, .text = message.preview.value_or(noReadableTextYet)};
    const bool shortened = body->plainText->size() > maxShownPlainText;
    const QString shown = shortened ? beginningOfText(*body->plainText) : *body->plainText;
    // Stays empty unless the text was cut, since shortened() tests just that. A text of exactly
    // maxShownPlainText characters is not cut.
    const QString whole = shortened ? *body->plainText : QString();
    SanitisedHtml linked = plainTextWithLinks(shown);
    if (linked.links.empty())
        return ReaderBody{.rich = false, .text = shown, .whole = whole};
    return ReaderBody{.rich = true, .text = std::move(linked.html), .whole = whole, .links = std::move(linked.links)};
}

ReaderBody withMatchesMarked(ReaderBody body, const std::vector<QString>& matched)
{
    if (matched.empty())
        return body;
    if (body.rich)
        return ReaderBody{.rich = true,
                          .text = sanitisedHtmlWithMatchesMarked(body.text, matched),
                          .whole = body.whole,
                          .links = body.links};
    // Without pre-wrap, HTML would fold the line breaks and runs of spaces of the plain text.
    return ReaderBody{.rich = true,
                      .text = QStringLiteral("<div style=\"white-space: pre-wrap\">")
                            + highlightedText(body.text, matched) + QStringLiteral("</div>"),
                      .whole = body.whole,
                      .links = body.links};
}

}  // namespace fenro
