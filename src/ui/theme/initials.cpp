/*
 * Derives a monogram by choosing name or address, cutting out its first word and upper-casing that
 * word's first grapheme.
 */
#include "ui/theme/initials.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace fenro {
namespace {

QString firstWord(const QString& text)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    // Skipping empty parts keeps leading white space in an address from yielding an empty first
    // word.
    const QStringList words = text.split(whiteSpace, Qt::SkipEmptyParts);
    return words.isEmpty() ? QString() : words.first();
}

QString firstGrapheme(const QString& text)
{
    if (text.isEmpty())
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return text.left(end > 0 ? end : text.size());
}

}  // namespace

QString initialsFor(const QString& name, const QString& address)
{
    const QString trimmedName = name.trimmed();
    const QString source = trimmedName.isEmpty() ? address : trimmedName;
    // Upper-casing comes last and can lengthen the text: "ß" becomes "SS".
    return firstGrapheme(firstWord(source)).toUpper();
}

}  // namespace fenro
