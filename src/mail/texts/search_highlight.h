#pragma once

#include <QString>

#include <vector>

namespace fenro {

// The plain text as escaped rich text with every occurrence of the folded
// `texts` in bold. Nothing of the text is read as markup: it is escaped
// first, and only the bold tags are added.
QString highlightedText(const QString& plain, const std::vector<QString>& texts);

}  // namespace fenro
