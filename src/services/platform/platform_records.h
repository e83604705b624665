#pragma once

#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>

namespace fenro {

struct LoginResult {
    QString token{};
};

// The signed-in user's name, plan and AI credits.
struct AccountOverview {
    QString name{};
    QString email{};
    QString planName{};
    qint64 creditBalance = 0;

    // Reads the "data" of /me; raises FormatException when a member the
    // platform always sends is missing or of another type.
    static AccountOverview fromJson(const nlohmann::ordered_json& data);
    bool operator==(const AccountOverview&) const = default;
};

// A short-lived token for the AI service.
struct IntelligenceToken {
    QString token{};
    QDateTime expiresAt{};

    // True from 30 seconds before `expiresAt` on.
    bool isExpired(const QDateTime& now) const { return now > expiresAt.addSecs(-30); }
};

}  // namespace fenro
