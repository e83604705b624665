#pragma once

#include <QString>

namespace fenro {

// Where Debian's Material Icons font lives (fonts-material-design-icons-iconfont).
inline constexpr const char* materialIconsFontPath =
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

// Loads the icon font once for the process and returns its family, or an
// empty text when the font is not installed (icons then draw a plain fallback).
QString iconFontFamily();

// The first of the interface font families that is installed, in order of
// preference; the toolkit's default family when none is.
QString interfaceFontFamily();

}  // namespace fenro
