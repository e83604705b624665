/*
 * Decides whether a TLS connection may be used, and upgrades a plain one to TLS. The chain is
 * taken from the stream as DER, parsed into OpenSSL certificates, and verified against the system
 * store together with the expected host. switchToTls first makes sure no plaintext is waiting,
 * then replaces the stream's transport and runs the same verification. Each refusal is an
 * exception, so a normal return means the check passed.
 */
#include "mail/imap/tls_peer_verification.h"

#include "mail/provider/mail_protocol_exception.h"

#include <libetpan/libetpan.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <openssl/x509_vfy.h>

#include <QHostAddress>

#include <memory>

namespace fenro {

namespace {

// Frees the certificates along with the stack, so a pointer taken from it, such as the leaf, must
// not outlive it.
struct CertificateStackDeleter {
    void operator()(STACK_OF(X509) * stack) const { sk_X509_pop_free(stack, X509_free); }
};
using CertificateStack = std::unique_ptr<STACK_OF(X509), CertificateStackDeleter>;
using TrustStore = std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)>;
using VerifyContext = std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)>;

[[noreturn]] void refuse(const QString& host, const QString& reason)
{
    throw TlsVerificationException(QStringLiteral("The certificate of %1 was refused: %2.").arg(host, reason));
}

QString subjectOf(X509* certificate)
{
    BIO* text = BIO_new(BIO_s_mem());
    X509_NAME_print_ex(text, X509_get_subject_name(certificate), 0, XN_FLAG_RFC2253);
    char* bytes = nullptr;
    // The text belongs to the BIO and has no terminating NUL, hence the explicit length and the
    // copy made before BIO_free.
    const long length = BIO_get_mem_data(text, &bytes);
    QString subject = QString::fromUtf8(bytes, static_cast<qsizetype>(length));
    BIO_free(text);
    return subject;
}

QString sha256Fingerprint(X509* certificate)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // SHA-256 fills 32 bytes of the buffer, which print as 32 hex pairs with 31 colons, 95
    // characters in all.
    X509_digest(certificate, EVP_sha256(), digest, &length);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(length))
                                   .toHex(':')
                                   .toUpper());
}

// What a person needs to decide whether to trust the certificate elsewhere:
// whom it names and its SHA-256 fingerprint.
[[noreturn]] void refuseCertificate(const QString& host, X509* leaf, const QString& reason)
{
    throw TlsVerificationException(
        QStringLiteral("The certificate of %1 is not trusted: %2. It names \"%3\" and its SHA-256 fingerprint is %4.")
            .arg(host, reason, subjectOf(leaf), sha256Fingerprint(leaf)));
}

// The chain as the server sent it, leaf first.
CertificateStack receivedChain(mailstream* stream, const QString& host)
{
    CertificateStack certificates(sk_X509_new_null());
    carray* chain = mailstream_get_certificate_chain(stream);
    if (chain == nullptr)
        refuse(host, QStringLiteral("the server sent no certificate"));
    for (unsigned int i = 0; i < carray_count(chain); ++i) {
        auto* der = static_cast<MMAPString*>(carray_get(chain, i));
        // d2i_X509 moves the pointer it is given past the parsed bytes, so it gets a local one and
        // der->str stays intact.
        const auto* bytes = reinterpret_cast<const unsigned char*>(der->str);
        if (X509* certificate = d2i_X509(nullptr, &bytes, static_cast<long>(der->len)))
            sk_X509_push(certificates.get(), certificate);
    }
    // Freed before the count is tested, so the refusal below does not leak it; the parsed
    // certificates do not depend on it.
    mailstream_certificate_chain_free(chain);
    if (sk_X509_num(certificates.get()) == 0)
        refuse(host, QStringLiteral("the server sent no readable certificate"));
    return certificates;
}

TrustStore systemTrustStore()
{
    TrustStore store(X509_STORE_new(), X509_STORE_free);
    X509_STORE_set_default_paths(store.get());
    return store;
}

void expectHost(X509_STORE_CTX* context, const QString& host)
{
    X509_VERIFY_PARAM* parameters = X509_STORE_CTX_get0_param(context);
    X509_VERIFY_PARAM_set_purpose(parameters, X509_PURPOSE_SSL_SERVER);
    const QByteArray name = host.toUtf8();
    // setAddress parses literal IP addresses and makes no DNS lookup. Certificates list addresses
    // and names as different kinds of entry, so each needs its own check.
    if (QHostAddress().setAddress(host))
        X509_VERIFY_PARAM_set1_ip_asc(parameters, name.constData());
    else
        X509_VERIFY_PARAM_set1_host(parameters, name.constData(), static_cast<size_t>(name.size()));
}

}  // namespace

void verifyPeerCertificate(mailstream* stream, const QString& host)
{
    CertificateStack chain = receivedChain(stream, host);
    TrustStore store = systemTrustStore();
    VerifyContext context(X509_STORE_CTX_new(), X509_STORE_CTX_free);
    X509* leaf = sk_X509_value(chain.get(), 0);
    // The received chain only helps to build a path; trust comes from the store. The context
    // borrows store, leaf and chain, and as it is declared after them it is destroyed first.
    if (X509_STORE_CTX_init(context.get(), store.get(), leaf, chain.get()) != 1)
        refuse(host, QStringLiteral("the check could not be prepared"));
    // Must precede X509_verify_cert, which would otherwise check the chain without comparing the
    // host.
    expectHost(context.get(), host);
    if (X509_verify_cert(context.get()) != 1)
        refuseCertificate(host, leaf,
                          QString::fromUtf8(X509_verify_cert_error_string(X509_STORE_CTX_get_error(context.get()))));
}

void refuseUnreadPlaintext(mailstream* stream, const QString& server)
{
    if (stream->read_buffer_len != 0)
        throw StartTlsException(QStringLiteral("%1 sent data that was not asked for before the TLS handshake; "
                                               "the connection was closed as unsafe and nothing was sent.")
                                    .arg(server));
}

void switchToTls(mailstream* stream, time_t timeout, const QString& host, int port)
{
    const QString server = QStringLiteral("%1:%2").arg(host).arg(port);
    // Checked again here because the reply to STARTTLS was read since the last check, and more
    // bytes may have arrived with it.
    refuseUnreadPlaintext(stream, server);
    mailstream_low* plain = mailstream_get_low(stream);
    // TLS runs over the descriptor already open. If the handshake fails, the stream still holds
    // its plain layer.
    mailstream_low* secure = mailstream_low_tls_open_timeout(mailstream_low_get_fd(plain), timeout);
    if (secure == nullptr)
        throw StartTlsException(QStringLiteral("The TLS handshake with %1 failed after STARTTLS.").arg(server));
    // Frees the plain wrapper without closing the descriptor, which the TLS layer now uses.
    mailstream_low_free(plain);
    mailstream_set_low(stream, secure);
    // Comes after the swap, because the chain is read from the stream's current transport.
    verifyPeerCertificate(stream, host);
}

}  // namespace fenro
