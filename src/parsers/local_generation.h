#pragma once

#include <QString>

#include <optional>
#include <variant>

namespace fenro {

// One generation request to a local Ollama model.
struct LocalGenerationRequest {
    QString model{};
    QString system{};
    QString prompt{};
    int numPredict = 1024;  // cap on generated tokens
};

// The next piece of generated text; never empty.
struct LocalDelta {
    QString response{};
    bool operator==(const LocalDelta&) const = default;
};

// The generation has ended.
struct LocalCompleted {
    bool operator==(const LocalCompleted&) const = default;
};

// The server refused the request.
struct LocalFailed {
    QString message{};
    bool operator==(const LocalFailed&) const = default;
};

using LocalGenerationEvent = std::variant<LocalDelta, LocalCompleted, LocalFailed>;

// The outcome of a connection test; `message` is absent when `ok`.
struct ProviderConnectionResult {
    bool ok = false;
    std::optional<QString> message{};

    static ProviderConnectionResult success() { return {.ok = true}; }
    bool operator==(const ProviderConnectionResult&) const = default;
};

}  // namespace fenro
