/*
 * Supplies the composer's writing actions: the fixed ones, the menu entry for adding another, and
 * the reading and checking of custom ones. Reading JSON does not apply the length limits; those
 * are checked only by the two validators, which return a message to show or nothing when the text
 * is valid.
 */
#include "mail/composing/compose_action_spec.h"

#include "parsers/json_fields.h"

namespace fenro {

namespace {

// The limits are repeated as digits in the validators' messages, so change both together.
constexpr qsizetype maxNameLength = 40;
constexpr qsizetype maxInstructionLength = 500;

}  // namespace

ComposeActionSpec ComposeActionSpec::fromJson(const nlohmann::ordered_json& json)
{
    return ComposeActionSpec{
        .id = json::optionalText(json, "id"),
        .name = json::requiredText(json, "name"),
        .instruction = json::requiredText(json, "instruction"),
    };
}

const std::vector<ComposeActionSpec>& builtInComposeActions()
{
    // Built once on the first call and kept until the program ends, so callers may hold the
    // returned reference.
    static const std::vector<ComposeActionSpec> actions{
        {.name = QStringLiteral("Summarize"),
         .instruction = QStringLiteral("Summarize this draft in a few short sentences the recipient can scan quickly, "
                                       "keeping every commitment and date.")},
        {.name = QStringLiteral("Add a TL;DR"),
         .instruction = QStringLiteral(
             "Add a one-or-two-sentence TL;DR at the very top, then keep the rest of the draft unchanged.")},
        {.name = QStringLiteral("Make it shorter"),
         .instruction = QStringLiteral(
             "Tighten this draft: remove filler and repetition while keeping every fact, commitment, and question "
             "intact.")},
        {.name = QStringLiteral("Warmer tone"),
         .instruction = QStringLiteral("Keep the meaning and structure but make the tone warmer and more personal.")},
    };
    return actions;
}

const ComposeActionSpec& newComposeActionEntry()
{
    // Told apart from the built-in actions by its id, which they lack; its instruction stays
    // empty.
    static const ComposeActionSpec entry{.id = QStringLiteral("new"), .name = QStringLiteral("New action…")};
    return entry;
}

std::optional<QString> validateComposeActionName(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Give the action a name.");
    // Exactly 40 passes and 41 fails. The size counts UTF-16 units, so an emoji stored as a
    // surrogate pair counts as two.
    if (trimmed.size() > maxNameLength)
        return QStringLiteral("Names are limited to 40 characters.");
    return std::nullopt;
}

std::optional<QString> validateComposeInstruction(const QString& instruction)
{
    // Only the judgement uses the trimmed copy; the caller's text keeps its surrounding spaces.
    const QString trimmed = instruction.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Describe what the action should do.");
    if (trimmed.size() > maxInstructionLength)
        return QStringLiteral("Instructions are limited to 500 characters.");
    return std::nullopt;
}

}  // namespace fenro
