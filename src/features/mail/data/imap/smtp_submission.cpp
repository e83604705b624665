#include "features/mail/data/imap/smtp_submission.h"

#include "features/mail/data/imap/imap_connection.h"
#include "features/mail/data/imap/mail_protocol_exception.h"
#include "features/mail/data/imap/tls_peer_verification.h"

#include <libetpan/libetpan.h>

namespace fenro {

namespace {

// Given to the libetpan session as its timeout and also to the switch to TLS.
constexpr time_t connectTimeoutSeconds = 20;

// One SMTP connection; QUIT and close when it goes.
class SmtpConnection {
public:
    SmtpConnection() : session_(mailsmtp_new(0, nullptr)) { mailsmtp_set_timeout(session_, connectTimeoutSeconds); }
    ~SmtpConnection()
    {
        // QUIT needs an open stream, so it is sent only after a connection was made; the session
        // is freed in either case.
        if (connected_)
            mailsmtp_quit(session_);
        mailsmtp_free(session_);
    }
    SmtpConnection(const SmtpConnection&) = delete;
    SmtpConnection& operator=(const SmtpConnection&) = delete;

    void connect(const QString& host, int port)
    {
        const QByteArray name = host.toUtf8();
        if (mailsmtp_ssl_connect(session_, name.constData(), static_cast<uint16_t>(port)) != MAILSMTP_NO_ERROR)
            throw MailProtocolException(QStringLiteral("Could not connect to %1:%2 over TLS.").arg(host).arg(port));
        connected_ = true;
        verifyPeerCertificate(session_->stream, host);
    }

    // Sends one command line and reads its (possibly multi-line) reply.
    void command(const QByteArray& line, int expectedCode, const QString& name)
    {
        const QByteArray withEnd = line + "\r\n";
        if (mailstream_write(session_->stream, withEnd.constData(), static_cast<size_t>(withEnd.size())) < 0
            || mailstream_flush(session_->stream) < 0)
            throw MailProtocolException(QStringLiteral("SMTP %1 failed: the connection was lost.").arg(name));
        const QByteArray reply = readReply(name);
        if (reply.left(3).toInt() != expectedCode)
            throw MailProtocolException(QStringLiteral("SMTP %1 failed: %2").arg(name, QString::fromUtf8(reply)));
    }

    // Checks a libetpan SMTP call.
    void check(int code, const QString& name) const
    {
        if (code == MAILSMTP_NO_ERROR)
            return;
        // Prefers the server's reply; libetpan's own text stands in when there is none.
        const QString answer = session_->response == nullptr ? QString::fromUtf8(mailsmtp_strerror(code))
                                                             : QString::fromUtf8(session_->response);
        throw MailProtocolException(QStringLiteral("SMTP %1 failed: %2").arg(name, answer));
    }

    mailsmtp* session() const { return session_; }

private:
    // The last line of the reply; earlier lines end in "NNN-".
    QByteArray readReply(const QString& name)
    {
        MMAPString* buffer = mmap_string_new("");
        QByteArray line;
        do {
            const char* read = mailstream_read_line_remove_eol(session_->stream, buffer);
            if (read == nullptr) {
                mmap_string_free(buffer);
                throw MailProtocolException(QStringLiteral("SMTP %1 failed: the connection was lost.").arg(name));
            }
            line = QByteArray(read);
        } while (line.size() > 3 && line.at(3) == '-');
        mmap_string_free(buffer);
        return line;
    }

    mailsmtp* session_;
    bool connected_ = false;
};

QByteArray plainCredentials(const ImapConfig& config)
{
    QByteArray credentials;
    // AUTH PLAIN expects three fields parted by NUL bytes. The first, the identity to act as, is
    // left empty, so the server takes it from the user name. User "a" with password "b" gives the
    // bytes 0, 'a', 0, 'b', in Base64 "AGEAYg==".
    credentials.append('\0').append(config.username.toUtf8()).append('\0').append(config.password.toUtf8());
    return credentials.toBase64();
}

// An address for MAIL FROM / RCPT TO: no line breaks and no angle brackets.
QByteArray envelopeAddress(const QString& address)
{
    const QByteArray bytes = commandArgument(address.trimmed(), QStringLiteral("The address \"%1\"").arg(address.simplified()));
    // libetpan puts the angle brackets around the address itself, so this takes the bare address;
    // a display name with a bracketed address is refused.
    if (bytes.contains('<') || bytes.contains('>') || bytes.isEmpty())
        throw MailProtocolException(QStringLiteral("The address \"%1\" is not valid.").arg(address.simplified()));
    return bytes;
}

}  // namespace

void submitMessage(const ImapConfig& config, const QString& from, const std::vector<QString>& recipients,
                   const QByteArray& message)
{
    if (recipients.empty())
        throw MailProtocolException(QStringLiteral("SMTP refused the message: it has no recipient."));
    const QByteArray sender = envelopeAddress(from);
    std::vector<QByteArray> targets;
    for (const QString& recipient : recipients)
        targets.push_back(envelopeAddress(recipient));

    SmtpConnection smtp;
    smtp.connect(config.smtpHost.value_or(config.imapHost), config.smtpPort);
    smtp.command("EHLO fenro", 250, QStringLiteral("EHLO"));
    smtp.command("AUTH PLAIN " + plainCredentials(config), 235, QStringLiteral("AUTH"));
    smtp.check(mailsmtp_mail(smtp.session(), sender.constData()), QStringLiteral("MAIL FROM"));
    for (const QByteArray& target : targets)
        smtp.check(mailsmtp_rcpt(smtp.session(), target.constData()), QStringLiteral("RCPT TO"));
    smtp.check(mailsmtp_data(smtp.session()), QStringLiteral("DATA"));
    smtp.check(mailsmtp_data_message(smtp.session(), message.constData(), static_cast<size_t>(message.size())),
               QStringLiteral("DATA"));
}

}  // namespace fenro
