#include "features/mail/data/imap/tls_peer_verification.h"

#include "features/mail/data/imap/mail_protocol_exception.h"

#include <libetpan/libetpan.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <openssl/x509_vfy.h>

#include <QHostAddress>

#include <memory>

namespace fenro {

namespace {

struct CertificateStackDeleter {
    // Frees the certificates along with the stack, so a pointer taken from it, such as the leaf,
    // is valid only while the stack lives.
    void operator()(STACK_OF(X509) * stack) const { sk_X509_pop_free(stack, X509_free); }
};
using CertificateStack = std::unique_ptr<STACK_OF(X509), CertificateStackDeleter>;
using TrustStore = std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)>;
using VerifyContext = std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)>;

[[noreturn]] void refuse(const QString& host, const QString& reason)
{
    throw TlsVerificationException(QStringLiteral("The certificate of %1 was refused: %2.").arg(host, reason));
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
        // d2i_X509 moves the pointer it is given past the parsed bytes, so it gets a local copy
        // and der->str stays as it was.
        const auto* bytes = reinterpret_cast<const unsigned char*>(der->str);
        if (X509* certificate = d2i_X509(nullptr, &bytes, static_cast<long>(der->len)))
            sk_X509_push(certificates.get(), certificate);
    }
    // Freed before the emptiness check, which may throw; the parsed certificates hold their own
    // data and no longer need it.
    mailstream_certificate_chain_free(chain);
    // Keeps the returned stack non-empty, so the caller can take entry 0 unchecked.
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

// Changes the context's own parameters, so it has to run after X509_STORE_CTX_init and before
// X509_verify_cert; without it a trusted certificate issued for another host would pass.
void expectHost(X509_STORE_CTX* context, const QString& host)
{
    X509_VERIFY_PARAM* parameters = X509_STORE_CTX_get0_param(context);
    X509_VERIFY_PARAM_set_purpose(parameters, X509_PURPOSE_SSL_SERVER);
    const QByteArray name = host.toUtf8();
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
    if (X509_STORE_CTX_init(context.get(), store.get(), leaf, chain.get()) != 1)
        refuse(host, QStringLiteral("the check could not be prepared"));
    expectHost(context.get(), host);
    if (X509_verify_cert(context.get()) != 1)
        refuse(host, QString::fromUtf8(X509_verify_cert_error_string(X509_STORE_CTX_get_error(context.get()))));
}

}  // namespace fenro
