#pragma once

#include "core/async/clock.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace fenro {

// What a token endpoint hands out: a short-lived access token and, when the
// endpoint sends one, a refresh token (kept in memory only).
struct GoogleTokens {
    QString accessToken{};
    QDateTime expiresAt{};
    std::optional<QString> refreshToken{};

    static constexpr qint64 expiryMarginSeconds = 60;

    // True once less than the margin is left before `expiresAt`.
    bool isExpired(const Clock& clock) const { return clock.now() > expiresAt.addSecs(-expiryMarginSeconds); }

    bool operator==(const GoogleTokens&) const = default;
};

}  // namespace fenro
