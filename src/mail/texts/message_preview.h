#pragma once

#include <QString>

#include <optional>

namespace fenro {

// Characters a message's preview keeps.
inline constexpr int previewLength = 140;

// The body's first line of text as a list row shows it: line feeds become
// spaces, outer white space goes, and at most `previewLength` characters stay.
QString previewOf(const QString& body);
std::optional<QString> previewOf(const std::optional<QString>& body);

}  // namespace fenro
