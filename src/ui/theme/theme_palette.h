#pragma once

#include <QColor>

namespace fenro {

// The colour roles of one theme.
struct ThemePalette {
    QColor surface{};
    QColor secondary{};
    QColor primary{};
    QColor onSurface{};
    QColor background{};
    QColor outline{};
    QColor error{};
    QColor onPrimary{};

    bool operator==(const ThemePalette&) const = default;
};

ThemePalette fenroLightPalette();
ThemePalette fenroDarkPalette();

// The palette `progress` of the way from `from` to `to` (0 gives `from`, 1 gives `to`).
ThemePalette blendPalettes(const ThemePalette& from, const ThemePalette& to, double progress);

}  // namespace fenro
