#pragma once

#include "core/text_exception.h"

#include <QString>

#include <utility>

namespace fenro {

// An IMAP or SMTP exchange failed: the connection, TLS, the login, or a
// command the server refused. The text names the step and carries the
// server's own answer when it gave one.
class MailProtocolException : public TextException {
public:
    using TextException::TextException;
};

// The server's certificate chain or host name did not check out; nothing was
// sent to it.
class TlsVerificationException : public MailProtocolException {
public:
    using MailProtocolException::MailProtocolException;
};

// The server did not switch to TLS as STARTTLS requires: it does not offer
// STARTTLS, or it sent data out of turn around the switch. Nothing (not even
// the user name) was sent to it.
class StartTlsException : public MailProtocolException {
public:
    using MailProtocolException::MailProtocolException;
};

// The SMTP server answered a command with a failure reply. `replyCode` is its
// three-digit code: 4xx asks to try again later, 5xx refuses for good.
class SmtpReplyException : public MailProtocolException {
public:
    SmtpReplyException(int replyCode, QString text) : MailProtocolException(std::move(text)), replyCode_(replyCode) {}

    int replyCode() const noexcept { return replyCode_; }

private:
    int replyCode_;
};

// The message cannot be sent as it is written (no recipient, an address that
// cannot be put in the envelope); no server was asked.
class UnsendableMessageException : public MailProtocolException {
public:
    using MailProtocolException::MailProtocolException;
};

// The server could not be reached at all: a wrong name or port, or no
// network.
inline MailProtocolException unreachable(const QString& server)
{
    return MailProtocolException(
        QStringLiteral("Could not reach %1: check the server name and port, and the network connection.").arg(server));
}

}  // namespace fenro
