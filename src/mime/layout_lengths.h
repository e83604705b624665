#pragma once

#include <QString>

#include <optional>

namespace fenro {

// Numbers in received HTML that reach Qt's text layout, held to bounds no
// real message needs to pass: the layout loops for minutes on a padding of
// millions of pixels and never recovers from one near 2^25.
//
// The value of an HTML attribute that is a number (width, cellpadding,
// colspan, ...), clamped; nothing when the attribute takes no number or the
// value is none. Other attributes come back unchanged.
std::optional<QString> clampedLayoutAttribute(const QString& name, const QString& value);

// The value of a style property that takes lengths (margin, padding, width,
// font-size, ...) with every length clamped; nothing when a length has a unit
// the layout does not know. Other properties come back unchanged.
std::optional<QString> clampedLayoutStyle(const QString& property, const QString& value);

}  // namespace fenro
