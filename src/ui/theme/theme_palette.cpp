/*
 * Defines the light and dark palettes and mixes two palettes role by role, channel by channel, for
 * the steps of a change between themes. The palettes are plain values built on each call, so a
 * caller may keep or alter its copy.
 */
#include "ui/theme/theme_palette.h"

#include <cmath>

namespace fenro {
namespace {

const QColor errorColour(0x9C, 0x4A, 0x38);
const QColor white(0xFF, 0xFF, 0xFF);

// Both themes share the error colour and white text on the accent.
ThemePalette base(QRgb surface, QRgb secondary, QRgb primary, QRgb onSurface, QRgb background, QRgb outline)
{
    // QColor ignores the alpha part of a QRgb and makes the colour opaque, so six hex digits are
    // enough.
    return {.surface = QColor(surface),
            .secondary = QColor(secondary),
            .primary = QColor(primary),
            .onSurface = QColor(onSurface),
            .background = QColor(background),
            .outline = QColor(outline),
            .error = errorColour,
            .onPrimary = white};
}

// Expects progress from 0 to 1; beyond that a channel can leave 0 to 255, which makes the QColor
// invalid.
int blendChannel(int from, int to, double progress)
{
    // Rounds rather than truncates: the background's red going from 247 to 20 gives 133.5 at 0.5,
    // hence 134.
    return static_cast<int>(std::lround(from + (to - from) * progress));
}

QColor blend(const QColor& from, const QColor& to, double progress)
{
    return QColor(blendChannel(from.red(), to.red(), progress), blendChannel(from.green(), to.green(), progress),
                  blendChannel(from.blue(), to.blue(), progress), blendChannel(from.alpha(), to.alpha(), progress));
}

}  // namespace

ThemePalette fenroLightPalette()
{
    return base(0xFFFFFF, 0x6E7480, 0x4D7CF6, 0x23272E, 0xF7F7F5, 0xE8E9EC);
}

ThemePalette fenroDarkPalette()
{
    return base(0x1B1E23, 0x98A0AB, 0x7C9DFF, 0xE8EAEE, 0x141619, 0x2A2E35);
}

ThemePalette blendPalettes(const ThemePalette& from, const ThemePalette& to, double progress)
{
    // The error and onPrimary roles are equal in the two built-in palettes and so hold steady
    // between them; they are blended too because the function accepts any two palettes.
    return {.surface = blend(from.surface, to.surface, progress),
            .secondary = blend(from.secondary, to.secondary, progress),
            .primary = blend(from.primary, to.primary, progress),
            .onSurface = blend(from.onSurface, to.onSurface, progress),
            .background = blend(from.background, to.background, progress),
            .outline = blend(from.outline, to.outline, progress),
            .error = blend(from.error, to.error, progress),
            .onPrimary = blend(from.onPrimary, to.onPrimary, progress)};
}

}  // namespace fenro
