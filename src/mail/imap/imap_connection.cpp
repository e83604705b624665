/*
 * Opens an IMAP connection with libetpan, brings it under TLS, logs in and holds it until
 * destruction. The constructor works in a fixed order: the credentials are checked before anything
 * connects, one of the two TLS routes follows, and the login comes last, so that the password
 * travels over TLS. Failures surface as exceptions, and check() turns the result codes of later
 * commands into exceptions in the same way.
 */
#include "mail/imap/imap_connection.h"

#include "mail/imap/login_refusal.h"
#include "mail/provider/mail_protocol_exception.h"
#include "mail/imap/tls_peer_verification.h"

#include <libetpan/libetpan.h>

namespace fenro {

namespace {

constexpr time_t connectTimeoutSeconds = 20;

// libetpan reports a greeting as authenticated or not with codes of their own, so success has
// three values.
bool succeeded(int code)
{
    return code == MAILIMAP_NO_ERROR || code == MAILIMAP_NO_ERROR_AUTHENTICATED
        || code == MAILIMAP_NO_ERROR_NON_AUTHENTICATED;
}

// Starts with ": " so that it can follow a message directly, and is empty without an answer; the
// login path cuts those two characters off again.
QString serverAnswer(const mailimap* client)
{
    if (client->imap_response == nullptr || client->imap_response[0] == '\0')
        return {};
    return QStringLiteral(": ") + QString::fromUtf8(client->imap_response);
}

QString serverName(const ImapConfig& config)
{
    return QStringLiteral("%1:%2").arg(config.imapHost).arg(config.imapPort);
}

// TLS from the first byte.
void connectOverTls(mailimap* client, const ImapConfig& config)
{
    const QByteArray host = config.imapHost.toUtf8();
    if (!succeeded(mailimap_ssl_connect(client, host.constData(), static_cast<uint16_t>(config.imapPort))))
        throw unreachable(serverName(config));
    verifyPeerCertificate(client->imap_stream, config.imapHost);
}

// A plain connection switched to TLS before anything but STARTTLS is sent. A
// greeting that claims the session is already authenticated (PREAUTH) would
// skip the switch, so it is refused as well.
void connectWithStartTls(mailimap* client, const ImapConfig& config)
{
    const QByteArray host = config.imapHost.toUtf8();
    const int greeted = mailimap_socket_connect(client, host.constData(), static_cast<uint16_t>(config.imapPort));
    // Tested before succeeded(), which counts this code as a success.
    if (greeted == MAILIMAP_NO_ERROR_AUTHENTICATED)
        throw StartTlsException(
            QStringLiteral("%1 skipped STARTTLS by greeting with PREAUTH; the connection was refused as unsafe.")
                .arg(serverName(config)));
    if (!succeeded(greeted))
        throw unreachable(serverName(config));
    refuseUnreadPlaintext(client->imap_stream, serverName(config));
    const int accepted = mailimap_starttls(client);
    // Checked again before the answer is judged: plaintext still buffered at the switch would be
    // read as if it had come through TLS.
    refuseUnreadPlaintext(client->imap_stream, serverName(config));
    if (accepted != MAILIMAP_NO_ERROR)
        throw StartTlsException(
            QStringLiteral("%1 does not offer STARTTLS, so nothing was sent to it. Use its TLS port (usually 993) "
                           "instead.")
                .arg(serverName(config)));
    switchToTls(client->imap_stream, connectTimeoutSeconds, config.imapHost, config.imapPort);
}

}  // namespace

QByteArray commandArgument(const QString& value, const QString& what)
{
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')) || value.contains(QChar(0)))
        throw MailProtocolException(what + QStringLiteral(" contains a line break or a NUL character."));
    return value.toUtf8();
}

ImapConnection::ImapConnection(const ImapConfig& config) : client_(mailimap_new(0, nullptr))
{
    try {
        const QByteArray username = commandArgument(config.username, QStringLiteral("The IMAP user name"));
        const QByteArray password = commandArgument(config.password, QStringLiteral("The IMAP password"));
        mailimap_set_timeout(client_, connectTimeoutSeconds);
        if (config.imapSecurity == TransportSecurity::StartTls)
            connectWithStartTls(client_, config);
        else
            connectOverTls(client_, config);
        if (!succeeded(mailimap_login(client_, username.constData(), password.constData())))
            throw loginRefusal(serverName(config), serverAnswer(client_).mid(2));
        loggedIn_ = true;
    } catch (...) {
        // The destructor does not run for an object whose constructor threw, so the client is
        // freed here.
        mailimap_free(client_);
        throw;
    }
}

ImapConnection::~ImapConnection()
{
    logout();
    mailimap_free(client_);
}

// Clears the flag, so a second call sends nothing. The result of LOGOUT is ignored.
void ImapConnection::logout() noexcept
{
    if (loggedIn_)
        mailimap_logout(client_);
    loggedIn_ = false;
}

// Call it right after the command: the text is taken from the client's current answer, which a
// later command replaces.
void ImapConnection::check(int code, const QString& command) const
{
    if (!succeeded(code))
        throw MailProtocolException(QStringLiteral("IMAP %1 failed%2").arg(command, serverAnswer(client_)));
}

}  // namespace fenro
