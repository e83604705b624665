/*
 * Turns the text of the dialog's fields, or the servers discovery found, into one ImapConfig, and
 * formats found servers back into text. Typed servers carry no security setting, so it is derived
 * from the port; discovered servers bring their own.
 */
#include "ui/accounts/imap_dialog.h"

#include <QRegularExpression>

namespace fenro {
namespace {

constexpr int defaultImapPort = 993;
constexpr int defaultSmtpPort = 465;
constexpr int imapStartTlsPort = 143;
constexpr int submissionStartTlsPort = 587;

struct ServerAddress {
    QString host{};
    int port = defaultImapPort;
};

// "host" or "host:port". A port outside 1-65535, or any other colon (an
// IPv6 address), leaves the whole text as the host.
ServerAddress serverAddressFrom(const QString& field, int defaultPort)
{
    // At most five digits are accepted, so the conversion below cannot overflow an int.
    // "mail.example.com:1993" gives port 1993; "mail.example.com:70000" matches too but fails the
    // range check, and the whole text becomes the host.
    static const QRegularExpression hostAndPort(QStringLiteral("^([^:]+):(\\d{1,5})$"));
    const QString server = field.trimmed();
    const QRegularExpressionMatch match = hostAndPort.match(server);
    if (!match.hasMatch())
        return {.host = server, .port = defaultPort};
    const int port = match.captured(2).toInt();
    if (port < 1 || port > 65535)
        return {.host = server, .port = defaultPort};
    return {.host = match.captured(1).trimmed(), .port = port};
}

// With startTlsPort 143, port 143 gives StartTls and 993 gives ImplicitTls, as does a custom port
// such as 1993.
TransportSecurity securityForPort(int port, int startTlsPort)
{
    return port == startTlsPort ? TransportSecurity::StartTls : TransportSecurity::ImplicitTls;
}

}  // namespace

std::optional<ImapConfig> imapConfigFromDialog(const ImapDialogFields& fields)
{
    const QString email = fields.email.trimmed();
    if (email.isEmpty())
        return std::nullopt;
    const QString username = fields.username.trimmed();
    // A blank server field is not refused here: it yields an empty host, which connectTask checks
    // for before connecting.
    const ServerAddress server = serverAddressFrom(fields.server, defaultImapPort);
    const ServerAddress smtp = fields.smtpServer.trimmed().isEmpty()
        ? ServerAddress{.host = server.host, .port = defaultSmtpPort}
        : serverAddressFrom(fields.smtpServer, defaultSmtpPort);
    return ImapConfig{
        .email = email.toLower(),
        .imapHost = server.host,
        .imapPort = server.port,
        .imapSecurity = securityForPort(server.port, imapStartTlsPort),
        .username = username.isEmpty() ? email : username,
        .password = fields.password,
        .smtpHost = smtp.host == server.host ? std::nullopt : std::optional<QString>(smtp.host),
        .smtpPort = smtp.port,
        .smtpSecurity = securityForPort(smtp.port, submissionStartTlsPort),
    };
}

ImapConfig imapConfigFromDiscovery(const QString& email, const QString& password, const DiscoveredServers& servers)
{
    return ImapConfig{
        .email = email.trimmed().toLower(),
        .imapHost = servers.imap.host,
        .imapPort = servers.imap.port,
        .imapSecurity = servers.imap.security,
        .username = servers.username,
        .password = password,
        .smtpHost = servers.smtp.host,
        .smtpPort = servers.smtp.port,
        .smtpSecurity = servers.smtp.security,
    };
}

// The port is written even when it is the default, so serverAddressFrom reads back the same one.
// The security is not in the text; the manual path derives it from the port again.
QString serverField(const MailServer& server)
{
    return QStringLiteral("%1:%2").arg(server.host).arg(server.port);
}

QString serverSummary(const MailServer& server)
{
    const QString security = server.security == TransportSecurity::StartTls ? QStringLiteral("STARTTLS")
                                                                            : QStringLiteral("TLS");
    return QStringLiteral("%1, port %2, %3").arg(server.host).arg(server.port).arg(security);
}

}  // namespace fenro
