#pragma once

#include <QString>
#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace fenro {

// A writing action of the composer: a name for the menu and the instruction
// that the AI applies to the draft. Built-in actions have no id.
struct ComposeActionSpec {
    std::optional<QString> id{};
    QString name{};
    QString instruction{};

    // Reads {"id": text or null, "name": text, "instruction": text}; a missing
    // or non-text "name" or "instruction" raises FormatException.
    static ComposeActionSpec fromJson(const nlohmann::ordered_json& json);

    bool operator==(const ComposeActionSpec&) const = default;
};

// The four actions every user has, in menu order.
const std::vector<ComposeActionSpec>& builtInComposeActions();

// The menu's last entry, which opens the new-action dialog instead of running.
const ComposeActionSpec& newComposeActionEntry();

// How many custom actions one user may keep.
inline constexpr std::size_t maxCustomComposeActions = 10;

// The message for an unusable action name or instruction, absent when valid.
// Both are judged trimmed.
std::optional<QString> validateComposeActionName(const QString& name);
std::optional<QString> validateComposeInstruction(const QString& instruction);

}  // namespace fenro
