/*
 * Turns the settings of an IMAP/SMTP account into JSON and back. Writing puts out the full set of
 * keys, while reading fills gaps with defaults but refuses values that are present and wrong. The
 * security mode passes through securityName and securityNamed, which must stay inverse to each
 * other for a stored configuration to read back unchanged.
 */
#include "store/accounts/imap_config.h"

#include "parsers/format_exception.h"
#include "parsers/json_fields.h"

#include <limits>

namespace fenro {

namespace {

// A TCP port number; anything else in the stored settings is a format fault.
int portOr(const nlohmann::ordered_json& map, const char* key, int fallback)
{
    const std::optional<double> number = json::optionalNumber(map, key);
    if (!number)
        return fallback;
    const qint64 port = json::truncatedInteger(*number);
    // Tested on the 64-bit value before it is narrowed to int. 1 and 65535 pass; 0 and 65536 are
    // refused.
    if (port < 1 || port > std::numeric_limits<quint16>::max())
        throw FormatException(QStringLiteral("JSON member \"%1\" is not a port number.").arg(QLatin1String(key)));
    return static_cast<int>(port);
}

// Only a missing mode gets the default. An unknown name is an error, so a misspelt mode is not
// silently replaced by another one.
TransportSecurity securityOr(const nlohmann::ordered_json& map, const char* key)
{
    const std::optional<QString> name = json::optionalText(map, key);
    if (!name)
        return TransportSecurity::ImplicitTls;
    const std::optional<TransportSecurity> security = securityNamed(*name);
    if (!security)
        throw FormatException(QStringLiteral("JSON member \"%1\" is not a security mode.").arg(QLatin1String(key)));
    return *security;
}

}  // namespace

// Whatever is not StartTls is written as "tls", so a new mode needs its own case here and in
// securityNamed.
QString securityName(TransportSecurity security)
{
    return security == TransportSecurity::StartTls ? QStringLiteral("starttls") : QStringLiteral("tls");
}

// The comparison is exact and case-sensitive: "TLS" names no mode.
std::optional<TransportSecurity> securityNamed(const QString& name)
{
    if (name == QLatin1String("tls"))
        return TransportSecurity::ImplicitTls;
    if (name == QLatin1String("starttls"))
        return TransportSecurity::StartTls;
    return std::nullopt;
}

// The result holds the password in readable form, so it belongs in protected storage and not in a
// log.
nlohmann::ordered_json ImapConfig::toJson() const
{
    return {
        {"email", json::text(email)},
        {"imapHost", json::text(imapHost)},
        {"imapPort", imapPort},
        {"imapSecurity", json::text(securityName(imapSecurity))},
        {"username", json::text(username)},
        {"password", json::text(password)},
        {"smtpHost", smtpHost ? nlohmann::ordered_json(json::text(*smtpHost)) : nlohmann::ordered_json(nullptr)},
        {"smtpPort", smtpPort},
        {"smtpSecurity", json::text(securityName(smtpSecurity))},
    };
}

// Members are read in the order written, so with several faults the first one decides which
// exception is raised. The defaults here repeat those of the struct and should change together
// with them.
ImapConfig ImapConfig::fromJson(const nlohmann::ordered_json& map)
{
    return {
        .email = json::requiredText(map, "email"),
        .imapHost = json::requiredText(map, "imapHost"),
        .imapPort = portOr(map, "imapPort", 993),
        .imapSecurity = securityOr(map, "imapSecurity"),
        .username = json::requiredText(map, "username"),
        .password = json::requiredText(map, "password"),
        .smtpHost = json::optionalText(map, "smtpHost"),
        .smtpPort = portOr(map, "smtpPort", 465),
        .smtpSecurity = securityOr(map, "smtpSecurity"),
    };
}

}  // namespace fenro
