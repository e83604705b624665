#include "mail/texts/long_text.h"

namespace fenro {
namespace {

// Where a piece starting at `from` ends: after a line break in the last
// quarter of `length` characters, else after exactly `length` of them.
qsizetype pieceEnd(const QString& text, qsizetype from, qsizetype length)
{
    const qsizetype hardEnd = from + length;
    if (hardEnd >= text.size())
        return text.size();
    const qsizetype quarterStart = hardEnd - length / 4;
    const qsizetype lineBreak = QStringView(text).mid(quarterStart, length / 4).lastIndexOf(QLatin1Char('\n'));
    return lineBreak >= 0 ? quarterStart + lineBreak + 1 : hardEnd;
}

}  // namespace

QString beginningOfText(const QString& text)
{
    return text.left(pieceEnd(text, 0, maxShownPlainText));
}

QStringList textPieces(const QString& text)
{
    QStringList pieces;
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype end = pieceEnd(text, at, maxTextPiece);
        pieces << text.mid(at, end - at);
        at = end;
    }
    return pieces;
}

}  // namespace fenro
