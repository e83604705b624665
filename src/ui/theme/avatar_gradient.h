#pragma once

#include <QColor>
#include <QString>

#include <cstdint>
#include <utility>

namespace fenro {

// A hash of the text that is the same in every run and on every machine
// (FNV-1a over its UTF-8 bytes).
std::uint32_t stableTextHash(const QString& text);

// The two colours (top-left, bottom-right) of the avatar gradient for a seed;
// one address always gets the same pair.
std::pair<QColor, QColor> avatarGradientFor(const QString& seed);

}  // namespace fenro
