#pragma once

#include <QString>
#include <nlohmann/json.hpp>

namespace fenro {

// The user's own key for an outside AI provider, carried into one request.
struct PersonalProvider {
    QString provider{};
    QString apiKey{};

    // {"mode": "personal", "provider": ..., "api_key": ...} in this order.
    nlohmann::ordered_json toJson() const
    {
        return {{"mode", "personal"}, {"provider", provider.toStdString()}, {"api_key", apiKey.toStdString()}};
    }
};

}  // namespace fenro
