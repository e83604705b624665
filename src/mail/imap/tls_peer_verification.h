#pragma once

#include <QString>

#include <ctime>

struct _mailstream;

namespace fenro {

// Checks the certificate chain a TLS stream received against the system trust
// store (honouring SSL_CERT_FILE and SSL_CERT_DIR) and against `host` (a name
// or an IP address). Throws TlsVerificationException with the reason when the
// chain is untrusted or does not name the host.
void verifyPeerCertificate(_mailstream* stream, const QString& host);

// Refuses (StartTlsException) a plain connection on which the server has sent
// more than the client has read so far. Before STARTTLS and right after the
// server accepted it nothing may wait unread: bytes that arrived in the clear
// would otherwise be read as if they had come over TLS.
void refuseUnreadPlaintext(_mailstream* stream, const QString& server);

// Turns the plain connection `stream` into TLS once the server has accepted
// STARTTLS (refusing unread plaintext first) and verifies the certificate as
// for implicit TLS. Throws StartTlsException when the handshake fails.
void switchToTls(_mailstream* stream, time_t timeout, const QString& host, int port);

}  // namespace fenro
