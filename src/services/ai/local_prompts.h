#pragma once

#include <QString>

namespace fenro {

// The system prompt and the prompt of a local generation. The prompt is the
// user's text unchanged.
struct LocalPrompt {
    QString system{};
    QString prompt{};
    bool operator==(const LocalPrompt&) const = default;
};

// Applies `instruction` to `draft`; the instruction is quoted into the system
// prompt as it is.
LocalPrompt localComposePrompt(const QString& draft, const QString& instruction);

// Improves the grammar, spelling and clarity of `text`.
LocalPrompt localRewritePrompt(const QString& text);

}  // namespace fenro
