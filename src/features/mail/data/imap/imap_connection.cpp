/*
 * Opens a TLS connection to an IMAP server, logs in and owns the libetpan client until
 * destruction. The constructor either ends logged in or throws with the client freed. Other code
 * runs libetpan commands on the client and passes each result code to check, which turns a failure
 * into an exception carrying the server's answer.
 */
#include "features/mail/data/imap/imap_connection.h"

#include "features/mail/data/imap/mail_protocol_exception.h"
#include "features/mail/data/imap/tls_peer_verification.h"

#include <libetpan/libetpan.h>

namespace fenro {

namespace {

constexpr time_t connectTimeoutSeconds = 20;

// libetpan has more than one success code: connecting reports whether the server's greeting left
// the session already authenticated, so a comparison with MAILIMAP_NO_ERROR alone would reject
// good connections.
bool succeeded(int code)
{
    return code == MAILIMAP_NO_ERROR || code == MAILIMAP_NO_ERROR_AUTHENTICATED
        || code == MAILIMAP_NO_ERROR_NON_AUTHENTICATED;
}

QString serverAnswer(const mailimap* client)
{
    if (client->imap_response == nullptr || client->imap_response[0] == '\0')
        return {};
    return QStringLiteral(": ") + QString::fromUtf8(client->imap_response);
}

}  // namespace

QByteArray commandArgument(const QString& value, const QString& what)
{
    // A line break ends an IMAP command, so the rest of the value would be read as a new command,
    // and a NUL would cut the C string short.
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
        const QByteArray host = config.imapHost.toUtf8();
        const int connected = mailimap_ssl_connect(client_, host.constData(), static_cast<uint16_t>(config.imapPort));
        if (!succeeded(connected))
            throw MailProtocolException(
                QStringLiteral("Could not connect to %1:%2 over TLS.").arg(config.imapHost).arg(config.imapPort));
        // Has to stay between connecting and LOGIN, so that a peer it rejects never receives the
        // password.
        verifyPeerCertificate(client_->imap_stream, config.imapHost);
        check(mailimap_login(client_, username.constData(), password.constData()), QStringLiteral("LOGIN"));
        loggedIn_ = true;
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the client is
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

void ImapConnection::logout() noexcept
{
    // The flag is cleared afterwards, so the destructor sends no second LOGOUT after an explicit
    // one.
    if (loggedIn_)
        mailimap_logout(client_);
    loggedIn_ = false;
}

void ImapConnection::check(int code, const QString& command) const
{
    // Both arguments are filled in at once, so a percent sign in the server's text is not taken
    // for a placeholder. Without an answer the message reads "IMAP LOGIN failed".
    if (!succeeded(code))
        throw MailProtocolException(QStringLiteral("IMAP %1 failed%2").arg(command, serverAnswer(client_)));
}

}  // namespace fenro
