/*
 * Replaces control characters in text bound for a terminal, one character at a time.
 */
#include "cli/terminal_text.h"

namespace fenro::cli {
namespace {

bool isShownControl(QChar character)
{
    return character == QLatin1Char('\t') || character == QLatin1Char('\n');
}

}  // namespace

QString terminalText(const QString& text)
{
    // Must come before the loop, which would turn the carriage return of each CR LF into U+FFFD.
    QString safe = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (QChar& character : safe) {
        if (character.category() == QChar::Other_Control && !isShownControl(character))
            character = QChar::ReplacementCharacter;
    }
    return safe;
}

}  // namespace fenro::cli
