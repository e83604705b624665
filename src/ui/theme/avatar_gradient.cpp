/*
 * Picks an avatar's two colours by hashing the seed and taking the remainder by the table's size
 * as index, so reordering or resizing the table changes the colours people already have.
 */
#include "ui/theme/avatar_gradient.h"

#include <array>

namespace fenro {
namespace {

const std::array<std::pair<QRgb, QRgb>, 6> gradientPairs{{
    {0xC9A96A, 0x9A7B3F},
    {0x6E8CAB, 0x3F5A78},
    {0x8FA383, 0x5C6E4F},
    {0xA290B8, 0x6B5A85},
    {0xC08E72, 0x96604C},
    {0x7FA3A0, 0x44656B},
}};

}  // namespace

std::uint32_t stableTextHash(const QString& text)
{
    std::uint32_t hash = 2166136261u;
    for (const char byte : text.toUtf8()) {
        // The cast stops bytes from 0x80 up from being sign-extended where char is signed, which
        // would change the hash between machines.
        hash ^= static_cast<unsigned char>(byte);
        hash *= 16777619u;
    }
    return hash;
}

std::pair<QColor, QColor> avatarGradientFor(const QString& seed)
{
    const auto& [first, second] = gradientPairs[stableTextHash(seed) % gradientPairs.size()];
    return {QColor(first), QColor(second)};
}

}  // namespace fenro
