/*
 * Picks the best available text of a message for the reader, then optionally marks search matches
 * in it. Marking turns a plain body into rich text, so a second pass would return it unchanged.
 */
#include "features/reader/domain/reader_body.h"

#include "features/mail/domain/search_highlight.h"
#include "parsers/html_sanitizer.h"

namespace fenro {

ReaderBody readerBodyFor(const std::optional<StoredBody>& body, const StoredMessage& message)
{
    if (body && body->html && !body->html->trimmed().isEmpty())
        return ReaderBody{.rich = true, .text = sanitizeMailHtml(*body->html)};
    // A plain part that is present but empty still wins over the preview.
    if (body && body->plainText)
        return ReaderBody{.rich = false, .text = *body->plainText};
    return ReaderBody{.rich = false, .text = message.preview.value_or(noReadableTextYet)};
}

ReaderBody withMatchesMarked(ReaderBody body, const std::vector<QString>& matched)
{
    if (body.rich || matched.empty())
        return body;
    // HTML would otherwise collapse the line feeds and runs of spaces of the plain text.
    return ReaderBody{.rich = true,
                      .text = QStringLiteral("<div style=\"white-space: pre-wrap\">")
                            + highlightedText(body.text, matched) + QStringLiteral("</div>")};
}

}  // namespace fenro
