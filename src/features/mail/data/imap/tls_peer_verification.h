#pragma once

#include <QString>

struct _mailstream;

namespace fenro {

// Checks the certificate chain a TLS stream received against the system trust
// store (honouring SSL_CERT_FILE and SSL_CERT_DIR) and against `host` (a name
// or an IP address). Throws TlsVerificationException with the reason when the
// chain is untrusted or does not name the host.
void verifyPeerCertificate(_mailstream* stream, const QString& host);

}  // namespace fenro
