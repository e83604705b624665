#pragma once

#include "mime/html_sanitizer.h"

#include <QString>

namespace fenro {

// A plain text with the web addresses (http, https, or starting "www.") and
// mail addresses found in it made links, as HTML that keeps the text's lines
// and spaces; nothing of the text is read as markup. A web address loses the
// punctuation that ends its sentence. No links found: empty `links`.
SanitisedHtml plainTextWithLinks(const QString& text);

}  // namespace fenro
