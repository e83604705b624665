#include "features/reader/domain/reader_body.h"

#include "parsers/html_sanitizer.h"

namespace fenro {

ReaderBody readerBodyFor(const std::optional<StoredBody>& body, const StoredMessage& message)
{
    if (body && body->html && !body->html->trimmed().isEmpty())
        return ReaderBody{.rich = true, .text = sanitizeMailHtml(*body->html)};
    if (body && body->plainText)
        return ReaderBody{.rich = false, .text = *body->plainText};
    return ReaderBody{.rich = false, .text = message.preview.value_or(noReadableTextYet)};
}

}  // namespace fenro
