/*
 * Runs HKDF and PBKDF2 through OpenSSL's EVP_KDF interface. Each public function describes its
 * inputs as a parameter list, and derive fetches the algorithm, runs it and returns the output or
 * throws. The parameters hold pointers, not copies, so the inputs and the local variables they
 * refer to must live until derive returns.
 */
#include "services/vault/key_derivation.h"

#include <openssl/core_names.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace fenro {

namespace {

// One deleter serves both handle types; the overload is chosen by the pointer's type.
struct KdfDeleter {
    void operator()(EVP_KDF* kdf) const { EVP_KDF_free(kdf); }
    void operator()(EVP_KDF_CTX* context) const { EVP_KDF_CTX_free(context); }
};

OSSL_PARAM octets(const char* name, QByteArrayView bytes)
{
    // OpenSSL does not write through these pointers.
    return OSSL_PARAM_construct_octet_string(name, const_cast<char*>(bytes.data()), static_cast<size_t>(bytes.size()));
}

QByteArray derive(const char* algorithm, std::vector<OSSL_PARAM> params, int length)
{
    // OpenSSL reads the array up to this end marker, so it must come last and callers must not add
    // their own.
    params.push_back(OSSL_PARAM_construct_end());
    std::unique_ptr<EVP_KDF, KdfDeleter> kdf(EVP_KDF_fetch(nullptr, algorithm, nullptr));
    if (!kdf)
        throw std::runtime_error(std::string("Key derivation ") + algorithm + " is not available.");
    std::unique_ptr<EVP_KDF_CTX, KdfDeleter> context(EVP_KDF_CTX_new(kdf.get()));
    QByteArray output(length, '\0');
    // A context that could not be created and a derivation that did not return 1 raise the same
    // error; the partly filled output is never returned.
    if (!context
        || EVP_KDF_derive(context.get(), reinterpret_cast<unsigned char*>(output.data()), static_cast<size_t>(length), params.data()) != 1)
        throw std::runtime_error(std::string("Key derivation ") + algorithm + " failed.");
    return output;
}

}  // namespace

QByteArray hkdfSha256(QByteArrayView inputKey, QByteArrayView salt, QByteArrayView info, int length)
{
    // A writable array, because the construct function takes a non-const char pointer. The length
    // 0 passed with it makes OpenSSL measure the string.
    char digest[] = "SHA256";
    std::vector<OSSL_PARAM> params{
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        octets(OSSL_KDF_PARAM_KEY, inputKey),
    };
    // An absent salt is a salt of zeros, as RFC 5869 defines the empty salt.
    if (!salt.isEmpty())
        params.push_back(octets(OSSL_KDF_PARAM_SALT, salt));
    // Info is empty by default in HKDF, so leaving it out derives the same key as passing zero
    // bytes.
    if (!info.isEmpty())
        params.push_back(octets(OSSL_KDF_PARAM_INFO, info));
    return derive("HKDF", std::move(params), length);
}

QByteArray pbkdf2HmacSha512(QByteArrayView password, QByteArrayView salt, int iterations, int length)
{
    char digest[] = "SHA512";
    // BIP-39 salts are shorter than the SP 800-132 minimum; 1 turns that check off.
    int pkcs5Mode = 1;
    // The parameter stores this variable's address and reads it as an unsigned int, so the type
    // must match.
    unsigned int rounds = static_cast<unsigned int>(iterations);
    return derive("PBKDF2",
                  {
                      OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
                      octets(OSSL_KDF_PARAM_PASSWORD, password),
                      octets(OSSL_KDF_PARAM_SALT, salt),
                      OSSL_PARAM_construct_uint(OSSL_KDF_PARAM_ITER, &rounds),
                      OSSL_PARAM_construct_int(OSSL_KDF_PARAM_PKCS5, &pkcs5Mode),
                  },
                  length);
}

}  // namespace fenro
