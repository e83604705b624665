#pragma once

#include "core/enum_names.h"

#include <QString>

#include <optional>

namespace fenro {

// The engine that serves the writing assistance: the platform's included
// service, the platform driven with the user's own key, or a local Ollama.
enum class AiProviderMode { managed, personal, local };

inline constexpr EnumNameTable<AiProviderMode, 3> aiProviderModeNames{{
    {AiProviderMode::managed, "managed"},
    {AiProviderMode::personal, "personal"},
    {AiProviderMode::local, "local"},
}};

// The AI settings in use. They never hold a personal key, only its masked
// form.
struct AiSettings {
    static inline const QString defaultProvider = QStringLiteral("openrouter");
    // Where Ollama listens unless told otherwise.
    static inline const QString defaultLocalUrl = QStringLiteral("http://127.0.0.1:11434");

    AiProviderMode mode = AiProviderMode::managed;
    QString provider = defaultProvider;
    std::optional<QString> maskedKey{};  // none when no key is stored for `provider`
    QString localUrl = defaultLocalUrl;
    std::optional<QString> localModel{};

    bool hasLocalEndpoint() const { return localModel && !localModel->isEmpty(); }

    // Fields left out keep their value; `maskedKey` given as none clears it.
    struct Changes {
        std::optional<AiProviderMode> mode{};
        std::optional<QString> provider{};
        std::optional<std::optional<QString>> maskedKey{};
        std::optional<QString> localUrl{};
        std::optional<QString> localModel{};
    };

    AiSettings copyWith(const Changes& changes) const
    {
        return {.mode = changes.mode.value_or(mode),
                .provider = changes.provider.value_or(provider),
                .maskedKey = changes.maskedKey.value_or(maskedKey),
                .localUrl = changes.localUrl.value_or(localUrl),
                .localModel = changes.localModel ? changes.localModel : localModel};
    }

    bool operator==(const AiSettings&) const = default;
};

}  // namespace fenro
