#pragma once

#include <QString>
#include <QStringList>

namespace fenro {

// Past this many characters a plain body shows only its beginning at first:
// the text layout's cost grows with the square of a line that has nowhere to
// break, and a few pages are all a person reads before deciding.
inline constexpr qsizetype maxShownPlainText = 50000;
// The most characters one piece of a long text holds, each laid out alone.
inline constexpr qsizetype maxTextPiece = 20000;

// The first `maxShownPlainText` characters of `text`, ended at a line break
// in their last quarter when there is one; `text` itself when it is shorter.
QString beginningOfText(const QString& text);

// `text` cut into pieces of at most `maxTextPiece` characters, each ended at
// a line break when its last quarter has one, which joined give `text` again.
QStringList textPieces(const QString& text);

}  // namespace fenro
