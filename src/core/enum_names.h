#pragma once

#include <QString>

#include <array>
#include <optional>
#include <utility>

// Enumerations stored or sent by name keep one table of (value, name) pairs;
// these two helpers read it in both directions.
namespace fenro {

template <typename Enum, std::size_t N>
using EnumNameTable = std::array<std::pair<Enum, const char*>, N>;

template <typename Enum, std::size_t N>
QString enumName(const EnumNameTable<Enum, N>& table, Enum value)
{
    for (const auto& [candidate, name] : table) {
        if (candidate == value)
            return QString::fromLatin1(name);
    }
    return {};
}

template <typename Enum, std::size_t N>
std::optional<Enum> enumFromName(const EnumNameTable<Enum, N>& table, const QString& name)
{
    for (const auto& [candidate, candidateName] : table) {
        if (name == QLatin1String(candidateName))
            return candidate;
    }
    return std::nullopt;
}

}  // namespace fenro
