#include "parsers/display_text.h"

#include <QList>

namespace fenro {
namespace {

constexpr char32_t zeroWidthNonJoiner = 0x200C;
constexpr char32_t zeroWidthJoiner = 0x200D;

// Line breaks, tabs and the other control characters, and the line and
// paragraph separators: each run of them reads as one space.
bool breaksTheLine(char32_t character)
{
    const QChar::Category category = QChar::category(character);
    return category == QChar::Other_Control || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph;
}

}  // namespace

bool isHiddenFormatCharacter(char32_t character)
{
    if (character == zeroWidthNonJoiner || character == zeroWidthJoiner)
        return false;
    const QChar::Category category = QChar::category(character);
    return category == QChar::Other_Format || category == QChar::Other_Surrogate;
}

QString displayText(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    bool broken = false;
    const QList<uint> characters = text.toUcs4();
    for (const char32_t character : characters) {
        if (isHiddenFormatCharacter(character))
            continue;
        if (breaksTheLine(character)) {
            broken = true;
            continue;
        }
        // A folded header's break sits beside the blank that folded it.
        const QString next = QString::fromUcs4(&character, 1);
        if (broken && !shown.isEmpty() && !shown.back().isSpace() && !next.front().isSpace())
            shown += QLatin1Char(' ');
        broken = false;
        shown += next;
    }
    return shown.trimmed();
}

std::optional<QString> displayText(const std::optional<QString>& text)
{
    return text ? std::optional(displayText(*text)) : std::nullopt;
}

}  // namespace fenro
