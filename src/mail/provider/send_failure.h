#pragma once

#include <QString>

#include <exception>

namespace fenro {

// Whether a message whose send failed can go out if it is sent again as it is.
enum class SendFailureKind {
    // The network, a busy or unready server (an SMTP 4xx reply), a login that
    // failed: the entry waits in the outbox and is tried again.
    Temporary,
    // The server refused the message for good (an SMTP 5xx reply: a refused
    // address, a message too large), or it cannot be sent as written: every
    // later try would fail the same way.
    Permanent,
};

// The kind of the failure a provider's `send` raised. Anything not known to
// be final is Temporary.
SendFailureKind sendFailureKind(std::exception_ptr failure);

// What the person is told of a failed send: the text the failure carries
// (the server's answer when it gave one), or a general sentence.
QString sendFailureReason(std::exception_ptr failure);

}  // namespace fenro
