#pragma once

#include <QString>

namespace fenro::test {

// The certificate chain and private key (PEM files) of a server that speaks
// TLS from the first byte.
struct TlsIdentity {
    QString certificateChainFile;
    QString privateKeyFile;
};

// A certificate for 127.0.0.1 signed by an authority made for this test
// process alone, in a temporary folder, on first use. From then on the
// process trusts that authority beside the ones it trusted before
// (SSL_CERT_FILE names both), so that a client checks the certificate as it
// would a real server's, without the test peers' authority.
const TlsIdentity& throwAwayLocalIdentity();

}  // namespace fenro::test
