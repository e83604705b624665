#include "features/inbox/domain/imap_dialog.h"

#include <QRegularExpression>

namespace fenro {
namespace {

constexpr int defaultImapPort = 993;

struct ServerAddress {
    QString host{};
    int port = defaultImapPort;
};

// "host" or "host:port". A port outside 1-65535, or any other colon (an
// IPv6 address), leaves the whole text as the host.
ServerAddress serverAddressFrom(const QString& field)
{
    static const QRegularExpression hostAndPort(QStringLiteral("^([^:]+):(\\d{1,5})$"));
    const QString server = field.trimmed();
    const QRegularExpressionMatch match = hostAndPort.match(server);
    if (!match.hasMatch())
        return {.host = server};
    const int port = match.captured(2).toInt();
    if (port < 1 || port > 65535)
        return {.host = server};
    return {.host = match.captured(1).trimmed(), .port = port};
}

}  // namespace

std::optional<ImapConfig> imapConfigFromDialog(const ImapDialogFields& fields)
{
    const QString email = fields.email.trimmed();
    if (email.isEmpty())
        return std::nullopt;
    const QString username = fields.username.trimmed();
    const ServerAddress server = serverAddressFrom(fields.server);
    return ImapConfig{
        .email = email.toLower(),
        .imapHost = server.host,
        .imapPort = server.port,
        .username = username.isEmpty() ? email : username,
        .password = fields.password,
        .smtpHost = std::nullopt,
        .smtpPort = 465,
    };
}

}  // namespace fenro
