#pragma once

#include <QString>

namespace fenro {

// The one-letter monogram of a person: the first character (a whole grapheme
// cluster, so an accented letter or an emoji counts as one) of the first word
// of the name, or of the address when the name is absent or blank, upper-cased.
// Empty when both are empty.
QString initialsFor(const QString& name, const QString& address);

}  // namespace fenro
