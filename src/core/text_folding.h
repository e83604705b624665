#pragma once

#include <QString>

namespace fenro {

// The one letter-case folding of local search: Unicode-aware lower-casing
// (for ASCII exactly A-Z to a-z). Every search path folds with it, so that
// they all find the same messages.
inline QString foldCase(const QString& text)
{
    return text.toLower();
}

}  // namespace fenro
