#pragma once

#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

namespace fenro {

// How a connection to a mail server is protected: TLS from the first byte, or
// a plain connection that must switch to TLS with STARTTLS before anything
// else is sent. There is no unprotected mode.
enum class TransportSecurity { ImplicitTls, StartTls };

// "tls" or "starttls", as stored and as printed.
QString securityName(TransportSecurity security);
// The mode named by `name`; none for any other text.
std::optional<TransportSecurity> securityNamed(const QString& name);

// The settings of one IMAP/SMTP account. `email` is also the account id and
// the From address; an absent `smtpHost` means the IMAP host.
struct ImapConfig {
    QString email{};
    QString imapHost{};
    int imapPort = 993;
    TransportSecurity imapSecurity = TransportSecurity::ImplicitTls;
    QString username{};
    QString password{};
    std::optional<QString> smtpHost{};
    int smtpPort = 465;
    TransportSecurity smtpSecurity = TransportSecurity::ImplicitTls;

    // All nine keys in field order; "smtpHost" is null when absent.
    nlohmann::ordered_json toJson() const;
    // "email", "imapHost", "username" and "password" are required (a missing
    // one raises FormatException); the ports default to 993 and 465, a
    // missing or null "smtpHost" to none, and a missing security mode to
    // implicit TLS, as every configuration stored before STARTTLS used.
    static ImapConfig fromJson(const nlohmann::ordered_json& map);

    bool operator==(const ImapConfig&) const = default;
};

}  // namespace fenro
