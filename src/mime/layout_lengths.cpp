#include "mime/layout_lengths.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace fenro {
namespace {

// The largest value of one kind of number, in pixels, and whether it may be
// negative (a hanging indent, tighter letters).
struct Bound {
    double maxPixels;
    double maxPercent = 100;
    bool signedValue = false;
};

constexpr Bound extent{2000};              // widths and heights
constexpr Bound spacing{200};              // margins, paddings, cell spacing
constexpr Bound textSize{120, 500};        // font sizes, line heights
constexpr Bound fineSpacing{50, 100, true};

const QHash<QString, Bound> lengthProperties{
    {"width", extent},           {"height", extent},          {"margin", spacing},
    {"margin-top", spacing},     {"margin-bottom", spacing},  {"margin-left", spacing},
    {"margin-right", spacing},   {"padding", spacing},        {"padding-top", spacing},
    {"padding-bottom", spacing}, {"padding-left", spacing},   {"padding-right", spacing},
    {"font-size", textSize},     {"line-height", textSize},   {"text-indent", {200, 100, true}},
    {"letter-spacing", fineSpacing}, {"word-spacing", fineSpacing},
};

// Attributes whose value is a count rather than a length: [minimum, maximum].
struct CountBound {
    int minimum;
    int maximum;
};
const QHash<QString, CountBound> countAttributes{
    {"colspan", {1, 100}}, {"rowspan", {1, 100}}, {"start", {0, 100000}}, {"size", {-7, 100}},
};
const QHash<QString, Bound> lengthAttributes{
    {"width", extent}, {"height", extent}, {"cellpadding", spacing}, {"cellspacing", spacing}, {"border", {20}},
};

// Pixels per unit, as Qt's layout reads them; no unit counts as pixels.
std::optional<double> pixelsPer(const QString& unit)
{
    static const QHash<QString, double> units{
        {"", 1},     {"px", 1},     {"pt", 4.0 / 3}, {"pc", 16},   {"em", 16}, {"ex", 8},
        {"in", 96},  {"cm", 37.8},  {"mm", 3.78},    {"%", 1},
    };
    const auto found = units.constFind(unit.toLower());
    return found == units.cend() ? std::nullopt : std::optional(*found);
}

double clamped(double value, double maximum, bool signedValue)
{
    if (!std::isfinite(value))
        value = std::signbit(value) ? -maximum : maximum;
    return std::clamp(value, signedValue ? -maximum : 0.0, maximum);
}

QString numberText(double value)
{
    return QString::number(std::round(value * 100) / 100, 'g', 8);
}

std::optional<QString> clampedLength(const QString& number, const QString& unit, Bound bound)
{
    const std::optional<double> factor = pixelsPer(unit);
    if (!factor)
        return std::nullopt;
    const double maximum = unit == QLatin1String("%") ? bound.maxPercent : bound.maxPixels / *factor;
    return numberText(clamped(number.toDouble(), maximum, bound.signedValue)) + unit.toLower();
}

const QRegularExpression& numberPattern()
{
    // A number that starts a word (not the digits of a colour or a name),
    // with an exponent if written, and the unit glued to it.
    static const QRegularExpression pattern(
        QStringLiteral(R"((?<![\w#.-])([-+]?(?:\d+\.?\d*|\.\d+)(?:e[-+]?\d+)?)([a-z%]*))"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

std::optional<QString> withLengthsClamped(const QString& value, Bound bound)
{
    QString result;
    qsizetype copied = 0;
    for (const QRegularExpressionMatch& match : numberPattern().globalMatch(value)) {
        const std::optional<QString> length = clampedLength(match.captured(1), match.captured(2), bound);
        if (!length)
            return std::nullopt;
        result += value.mid(copied, match.capturedStart() - copied) + *length;
        copied = match.capturedEnd();
    }
    return result + value.mid(copied);
}

std::optional<QString> clampedCount(const QString& value, CountBound bound)
{
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    const double kept = std::clamp(std::isfinite(number) ? number : bound.maximum, double(bound.minimum),
                                   double(bound.maximum));
    return QString::number(static_cast<int>(kept));
}

std::optional<QString> singleClampedLength(const QString& value, Bound bound)
{
    const QRegularExpressionMatch match = numberPattern().match(value.trimmed());
    if (!match.hasMatch() || match.capturedStart() != 0 || match.capturedLength() != value.trimmed().size())
        return std::nullopt;
    return clampedLength(match.captured(1), match.captured(2), bound);
}

}  // namespace

std::optional<QString> clampedLayoutAttribute(const QString& name, const QString& value)
{
    if (const auto count = countAttributes.constFind(name); count != countAttributes.cend())
        return clampedCount(value, *count);
    if (const auto length = lengthAttributes.constFind(name); length != lengthAttributes.cend())
        return singleClampedLength(value, *length);
    return value;
}

std::optional<QString> clampedLayoutStyle(const QString& property, const QString& value)
{
    const auto bound = lengthProperties.constFind(property);
    if (bound == lengthProperties.cend())
        return value;
    return withLengthsClamped(value, *bound);
}

}  // namespace fenro
