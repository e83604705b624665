#pragma once

#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

namespace fenro {

// The settings of one IMAP/SMTP account. `email` is also the account id and
// the From address; an absent `smtpHost` means the IMAP host.
struct ImapConfig {
    QString email{};
    QString imapHost{};
    int imapPort = 993;
    QString username{};
    QString password{};
    std::optional<QString> smtpHost{};
    int smtpPort = 465;

    // All seven keys in field order; "smtpHost" is null when absent.
    nlohmann::ordered_json toJson() const;
    // "email", "imapHost", "username" and "password" are required (a missing
    // one raises FormatException); the ports default to 993 and 465 and a
    // missing or null "smtpHost" to none.
    static ImapConfig fromJson(const nlohmann::ordered_json& map);

    bool operator==(const ImapConfig&) const = default;
};

}  // namespace fenro
