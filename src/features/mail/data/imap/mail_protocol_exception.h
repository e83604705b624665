#pragma once

#include "core/text_exception.h"

#include <QString>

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

}  // namespace fenro
