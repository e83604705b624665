#pragma once

#include <QString>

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

    bool operator==(const ImapConfig&) const = default;
};

}  // namespace fenro
