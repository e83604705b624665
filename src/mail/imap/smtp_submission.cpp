/*
 * Sends one message over a fresh SMTP connection that lives for a single call of submitMessage.
 * Addresses are checked first, then the connection is made, and the credentials, envelope and
 * message follow only after the certificate check. SmtpConnection writes EHLO, STARTTLS and AUTH
 * to the stream itself, while MAIL, RCPT and DATA go through libetpan; both share one stream, so
 * each command's reply must be read before the next is sent. Failures leave as exceptions, and the
 * destructor ends the session.
 */
#include "mail/imap/smtp_submission.h"

#include "mail/imap/imap_connection.h"
#include "mail/imap/login_refusal.h"
#include "mail/provider/mail_protocol_exception.h"
#include "mail/imap/tls_peer_verification.h"

#include <libetpan/libetpan.h>

#include <QByteArrayList>

namespace fenro {

namespace {

constexpr time_t connectTimeoutSeconds = 20;

// One SMTP connection; QUIT and close when it goes.
class SmtpConnection {
public:
    SmtpConnection() : session_(mailsmtp_new(0, nullptr)) { mailsmtp_set_timeout(session_, connectTimeoutSeconds); }
    // Runs on exceptions too, since submitMessage keeps the object on its stack. QUIT needs a
    // stream, so it is skipped when no connection was made.
    ~SmtpConnection()
    {
        if (connected_)
            mailsmtp_quit(session_);
        mailsmtp_free(session_);
    }
    SmtpConnection(const SmtpConnection&) = delete;
    SmtpConnection& operator=(const SmtpConnection&) = delete;

    void connect(const QString& host, int port, TransportSecurity security)
    {
        if (security == TransportSecurity::StartTls)
            connectWithStartTls(host, port);
        else
            connectOverTls(host, port);
    }

    // Sends one command line and reads its (possibly multi-line) reply.
    void command(const QByteArray& line, int expectedCode, const QString& name) { exchange(line, expectedCode, name); }

    // AUTH PLAIN; a refusal says what the server's reply asks of the user.
    void authenticate(const QByteArray& credentials, const QString& server)
    {
        // Uses exchangeAny, because exchange would throw on a refusal before its text could be
        // interpreted. The whole reply is passed on, as a telling phrase may stand on any of its
        // lines.
        const QByteArrayList reply = exchangeAny("AUTH PLAIN " + credentials, QStringLiteral("AUTH"));
        if (reply.last().left(3).toInt() != 235)
            throw loginRefusal(server, QString::fromUtf8(reply.join(' ')));
    }

    // Checks a libetpan SMTP call.
    void check(int code, const QString& name) const
    {
        if (code == MAILSMTP_NO_ERROR)
            return;
        const QString answer = session_->response == nullptr ? QString::fromUtf8(mailsmtp_strerror(code))
                                                             : QString::fromUtf8(session_->response);
        // A reply the server gave carries its code; a lost connection has none.
        const int replyCode = code != MAILSMTP_ERROR_STREAM && session_->response != nullptr ? session_->response_code : 0;
        // A 550 to RCPT TO becomes a SmtpReplyException carrying 550; a dropped stream has reply
        // code 0 and ends in the plain MailProtocolException below.
        if (replyCode >= 400)
            throw SmtpReplyException(replyCode, QStringLiteral("SMTP %1 failed: %2 %3").arg(name).arg(replyCode).arg(answer));
        throw MailProtocolException(QStringLiteral("SMTP %1 failed: %2").arg(name, answer));
    }

    mailsmtp* session() const { return session_; }

private:
    void connectOverTls(const QString& host, int port)
    {
        const QByteArray name = host.toUtf8();
        if (mailsmtp_ssl_connect(session_, name.constData(), static_cast<uint16_t>(port)) != MAILSMTP_NO_ERROR)
            throw unreachable(QStringLiteral("%1:%2").arg(host).arg(port));
        // Set before the certificate check, so that the destructor also sends QUIT when the
        // certificate is refused.
        connected_ = true;
        verifyPeerCertificate(session_->stream, host);
    }

    // Greeting and EHLO in the clear, then STARTTLS; the EHLO after the switch
    // is the caller's first command over TLS.
    void connectWithStartTls(const QString& host, int port)
    {
        const QString server = QStringLiteral("%1:%2").arg(host).arg(port);
        const QByteArray name = host.toUtf8();
        if (mailsmtp_socket_connect(session_, name.constData(), static_cast<uint16_t>(port)) != MAILSMTP_NO_ERROR)
            throw unreachable(server);
        connected_ = true;
        // The greeting has been read and nothing has been asked yet, so the buffer must be empty
        // here.
        refuseUnreadPlaintext(session_->stream, server);
        if (!offersStartTls(exchange("EHLO fenro", 250, QStringLiteral("EHLO"))))
            throw StartTlsException(QStringLiteral("%1 does not offer STARTTLS, so nothing was sent to it. Use its "
                                                   "TLS port (usually 465) instead.")
                                        .arg(server));
        exchange("STARTTLS", 220, QStringLiteral("STARTTLS"));
        switchToTls(session_->stream, connectTimeoutSeconds, host, port);
    }

    static bool offersStartTls(const QByteArrayList& ehloReply)
    {
        // A three-digit code and a separator come first, so mid(4) turns "250-STARTTLS" into
        // "STARTTLS". The whole keyword must match, not a part of the line.
        for (const QByteArray& line : ehloReply)
            if (line.mid(4).trimmed().compare("STARTTLS", Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    // Sends one command line and returns every line of its reply, which must
    // carry `expectedCode`.
    QByteArrayList exchange(const QByteArray& line, int expectedCode, const QString& name)
    {
        const QByteArrayList reply = exchangeAny(line, name);
        // The last line decides: "250 OK" gives 250. Text that is no number gives 0, which ends in
        // the MailProtocolException below.
        const int code = reply.last().left(3).toInt();
        if (code == expectedCode)
            return reply;
        const QString text = QStringLiteral("SMTP %1 failed: %2").arg(name, QString::fromUtf8(reply.last()));
        if (code >= 400)
            throw SmtpReplyException(code, text);
        throw MailProtocolException(text);
    }

    // Sends one command line and returns every line of its reply.
    QByteArrayList exchangeAny(const QByteArray& line, const QString& name)
    {
        const QByteArray withEnd = line + "\r\n";
        if (mailstream_write(session_->stream, withEnd.constData(), static_cast<size_t>(withEnd.size())) < 0
            || mailstream_flush(session_->stream) < 0)
            throw MailProtocolException(QStringLiteral("SMTP %1 failed: the connection was lost.").arg(name));
        return readReply(name);
    }

    // Every line of the reply; all but the last start with "NNN-".
    QByteArrayList readReply(const QString& name)
    {
        MMAPString* buffer = mmap_string_new("");
        QByteArrayList lines;
        // "250-SIZE" has '-' at index 3 and asks for another line, while "250 HELP" ends the
        // reply. Each line is copied because the buffer is reused. At least one line is returned,
        // which is what lets callers use last() unchecked.
        do {
            const char* read = mailstream_read_line_remove_eol(session_->stream, buffer);
            if (read == nullptr) {
                mmap_string_free(buffer);
                throw MailProtocolException(QStringLiteral("SMTP %1 failed: the connection was lost.").arg(name));
            }
            lines.append(QByteArray(read));
        } while (lines.last().size() > 3 && lines.last().at(3) == '-');
        mmap_string_free(buffer);
        return lines;
    }

    mailsmtp* session_;
    bool connected_ = false;
};

QByteArray plainCredentials(const ImapConfig& config)
{
    QByteArray credentials;
    // NUL, user name, NUL, password; the part before the first NUL, the authorisation identity,
    // stays empty. User "a" with password "b" gives the bytes 00 61 00 62, sent as "AGEAYg==".
    credentials.append('\0').append(config.username.toUtf8()).append('\0').append(config.password.toUtf8());
    return credentials.toBase64();
}

// An address for MAIL FROM / RCPT TO: no line breaks, no NUL and no angle
// brackets.
QByteArray envelopeAddress(const QString& address)
{
    const QString trimmed = address.trimmed();
    // The address ends up between angle brackets on a command line: a line break would start
    // another command, a bracket would end the address early, and a NUL would cut the C string
    // short.
    const bool writable = !trimmed.isEmpty() && !trimmed.contains(QLatin1Char('\r')) && !trimmed.contains(QLatin1Char('\n'))
        && !trimmed.contains(QChar(0)) && !trimmed.contains(QLatin1Char('<')) && !trimmed.contains(QLatin1Char('>'));
    if (!writable)
        throw UnsendableMessageException(QStringLiteral("The address \"%1\" is not valid.").arg(address.simplified()));
    return trimmed.toUtf8();
}

}  // namespace

void submitMessage(const ImapConfig& config, const QString& from, const std::vector<QString>& recipients,
                   const QByteArray& message)
{
    if (recipients.empty())
        throw UnsendableMessageException(QStringLiteral("The message has no recipient."));
    // Every address is checked before the connection is opened, so a bad one fails without
    // contacting the server.
    const QByteArray sender = envelopeAddress(from);
    std::vector<QByteArray> targets;
    for (const QString& recipient : recipients)
        targets.push_back(envelopeAddress(recipient));

    SmtpConnection smtp;
    const QString smtpHost = config.smtpHost.value_or(config.imapHost);
    const QString smtpServer = QStringLiteral("%1:%2").arg(smtpHost).arg(config.smtpPort);
    smtp.connect(smtpHost, config.smtpPort, config.smtpSecurity);
    // Needed on both routes: after STARTTLS the session starts anew, and the earlier EHLO no
    // longer counts.
    smtp.command("EHLO fenro", 250, QStringLiteral("EHLO"));
    smtp.authenticate(plainCredentials(config), smtpServer);
    smtp.check(mailsmtp_mail(smtp.session(), sender.constData()), QStringLiteral("MAIL FROM"));
    // All or nothing: if the second of three recipients is refused, check throws before DATA and
    // the message goes to none of them.
    for (const QByteArray& target : targets)
        smtp.check(mailsmtp_rcpt(smtp.session(), target.constData()), QStringLiteral("RCPT TO"));
    smtp.check(mailsmtp_data(smtp.session()), QStringLiteral("DATA"));
    smtp.check(mailsmtp_data_message(smtp.session(), message.constData(), static_cast<size_t>(message.size())),
               QStringLiteral("DATA"));
}

}  // namespace fenro
