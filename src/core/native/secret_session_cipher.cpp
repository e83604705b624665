/*
 * Runs the client's half of a Diffie-Hellman key agreement through OpenSSL and decrypts what the
 * service then sends. create() makes the key pair, publicKey() exports its public half, agree()
 * turns the service's public key into aesKey_, and decrypt() works with that key, so it yields
 * none until an agree() has succeeded. Failures of OpenSSL come back as null, empty, false or
 * none, not as exceptions. The helpers hold OpenSSL objects in owning pointers, which lets one
 * long condition chain the calls and return early.
 */
#include "core/native/secret_session_cipher.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/dh.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/param_build.h>

namespace fenro {
namespace {

// RFC 2409, section 6.2: the prime of the second Oakley group.
constexpr const char* oakleyGroup2Prime =
    "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74020BBEA63B139B22514A08798E3404DD"
    "EF9519B3CD3A431B302B0A6DF25F14374FE1356D6D51C245E485B576625E7EC6F44C42E9A637ED6B0BFF5CB6F406B7ED"
    "EE386BFB5A899FA5AE9F24117C4B1FE649286651ECE65381FFFFFFFFFFFFFFFF";
constexpr unsigned long oakleyGenerator = 2;
// The prime above has 256 hex digits, two to a byte: 256 / 2 = 128.
constexpr int groupBytes = 128;
constexpr int aesKeyBytes = 16;
constexpr int aesBlockBytes = 16;

// The free function is a template argument, so the deleter has no state and a null pointer never
// reaches it.
template <typename T, void (*Free)(T*)>
struct Freer {
    void operator()(T* value) const { Free(value); }
};
using Bignum = std::unique_ptr<BIGNUM, Freer<BIGNUM, BN_free>>;
using Pkey = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;
using PkeyContext = std::unique_ptr<EVP_PKEY_CTX, Freer<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using ParamBuilder = std::unique_ptr<OSSL_PARAM_BLD, Freer<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>>;
using Params = std::unique_ptr<OSSL_PARAM, Freer<OSSL_PARAM, OSSL_PARAM_free>>;
using Kdf = std::unique_ptr<EVP_KDF, Freer<EVP_KDF, EVP_KDF_free>>;
using KdfContext = std::unique_ptr<EVP_KDF_CTX, Freer<EVP_KDF_CTX, EVP_KDF_CTX_free>>;
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, Freer<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>>;

// A key of the group from its parameters: the group alone (`publicKey` null)
// or a peer's public key in it.
Pkey groupKey(const BIGNUM* publicKey)
{
    BIGNUM* prime = nullptr;
    // Given a null pointer, BN_hex2bn allocates the number itself; primeOwner takes it over right
    // after.
    BN_hex2bn(&prime, oakleyGroup2Prime);
    const Bignum primeOwner(prime);
    const Bignum generator(BN_new());
    const ParamBuilder builder(OSSL_PARAM_BLD_new());
    if (!prime || !generator || !builder || BN_set_word(generator.get(), oakleyGenerator) != 1
        || OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_FFC_P, prime) != 1
        || OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_FFC_G, generator.get()) != 1
        || (publicKey && OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_PUB_KEY, publicKey) != 1))
        return nullptr;
    // The builder keeps only references to the numbers pushed into it until this call copies them,
    // so prime, generator and publicKey must live at least this long.
    const Params params(OSSL_PARAM_BLD_to_param(builder.get()));
    const PkeyContext context(EVP_PKEY_CTX_new_from_name(nullptr, "DH", nullptr));
    EVP_PKEY* key = nullptr;
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) != 1
        || EVP_PKEY_fromdata(context.get(), &key, publicKey ? EVP_PKEY_PUBLIC_KEY : EVP_PKEY_KEY_PARAMETERS,
                             params.get()) != 1)
        return nullptr;
    return Pkey(key);
}

Pkey generatedKeyPair()
{
    const Pkey group = groupKey(nullptr);
    // The new pair takes its prime and generator from this parameters-only key, which puts it in
    // the same group as the peer key built in sharedSecret().
    const PkeyContext context(group ? EVP_PKEY_CTX_new_from_pkey(nullptr, group.get(), nullptr) : nullptr);
    EVP_PKEY* pair = nullptr;
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1 || EVP_PKEY_generate(context.get(), &pair) != 1)
        return nullptr;
    return Pkey(pair);
}

// The Diffie-Hellman secret, left-padded with zeros to the group's size.
std::optional<QByteArray> sharedSecret(EVP_PKEY* ownPair, const QByteArray& peerPublicKey)
{
    const Bignum peerNumber(BN_bin2bn(reinterpret_cast<const unsigned char*>(peerPublicKey.constData()),
                                      static_cast<int>(peerPublicKey.size()), nullptr));
    const Pkey peer = peerNumber ? groupKey(peerNumber.get()) : nullptr;
    const PkeyContext context(EVP_PKEY_CTX_new_from_pkey(nullptr, ownPair, nullptr));
    QByteArray secret(groupBytes, '\0');
    // In and out: the room in the buffer going in, the bytes written coming out.
    auto length = static_cast<std::size_t>(secret.size());
    // Without the padding OpenSSL drops leading zero bytes. About one secret in 256 starts with
    // one and would come out as 127 bytes, from which HKDF derives a different key than the
    // service has.
    if (!peer || !context || EVP_PKEY_derive_init(context.get()) != 1 || EVP_PKEY_CTX_set_dh_pad(context.get(), 1) != 1
        || EVP_PKEY_derive_set_peer(context.get(), peer.get()) != 1
        || EVP_PKEY_derive(context.get(), reinterpret_cast<unsigned char*>(secret.data()), &length) != 1
        || length != static_cast<std::size_t>(groupBytes))
        return std::nullopt;
    return secret;
}

// Takes the input key by value so that agree() can move it in and the wipe below hits that very
// buffer. If a caller passed a copy, data() would detach it and the caller's bytes would stay in
// memory.
std::optional<QByteArray> hkdfSha256(QByteArray inputKey, int length)
{
    const Kdf kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr));
    const KdfContext context(kdf ? EVP_KDF_CTX_new(kdf.get()) : nullptr);
    char digest[] = "SHA256";
    // The parameters only point at digest and inputKey, so both must outlive the derive call. A
    // length of 0 for the digest name makes OpenSSL measure the string.
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, inputKey.data(), static_cast<std::size_t>(inputKey.size())),
        OSSL_PARAM_construct_end(),
    };
    QByteArray output(length, '\0');
    const bool derived = context
                         && EVP_KDF_derive(context.get(), reinterpret_cast<unsigned char*>(output.data()),
                                           static_cast<std::size_t>(output.size()), params) == 1;
    // Comes before the check of the result, so the secret is wiped on failure too.
    OPENSSL_cleanse(inputKey.data(), static_cast<std::size_t>(inputKey.size()));
    if (!derived)
        return std::nullopt;
    return output;
}

}  // namespace

// Defined here so that the header needs no OpenSSL types.
struct SecretSessionCipher::KeyPair {
    Pkey pair;
};

SecretSessionCipher::SecretSessionCipher(std::unique_ptr<KeyPair> keys) : keys_(std::move(keys)) {}

// Must stay in this file, since destroying keys_ needs the complete KeyPair.
SecretSessionCipher::~SecretSessionCipher()
{
    OPENSSL_cleanse(aesKey_.data(), static_cast<std::size_t>(aesKey_.size()));
}

std::unique_ptr<SecretSessionCipher> SecretSessionCipher::create()
{
    Pkey pair = generatedKeyPair();
    if (!pair)
        return nullptr;
    // The constructor is private, out of reach of std::make_unique, hence the plain new.
    return std::unique_ptr<SecretSessionCipher>(new SecretSessionCipher(std::make_unique<KeyPair>(KeyPair{std::move(pair)})));
}

QByteArray SecretSessionCipher::publicKey() const
{
    BIGNUM* number = nullptr;
    if (EVP_PKEY_get_bn_param(keys_->pair.get(), OSSL_PKEY_PARAM_PUB_KEY, &number) != 1)
        return {};
    const Bignum owner(number);
    // Leading zeros are not kept: a public key whose top byte is zero comes out as 127 bytes, not
    // 128.
    QByteArray bytes(BN_num_bytes(number), '\0');
    BN_bn2bin(number, reinterpret_cast<unsigned char*>(bytes.data()));
    return bytes;
}

bool SecretSessionCipher::agree(const QByteArray& servicePublicKey)
{
    std::optional<QByteArray> secret = sharedSecret(keys_->pair.get(), servicePublicKey);
    std::optional<QByteArray> key = secret ? hkdfSha256(std::move(*secret), aesKeyBytes) : std::nullopt;
    if (!key)
        return false;
    // Assigned only after both steps succeeded, so a failed call leaves the key as it was.
    aesKey_ = std::move(*key);
    return true;
}

std::optional<QByteArray> SecretSessionCipher::decrypt(const QByteArray& iv, const QByteArray& ciphertext) const
{
    // The key has no bytes before a successful agree(). PKCS#7 adds at least one byte, so even an
    // empty secret arrives as a full block; an empty or uneven ciphertext cannot be valid.
    if (aesKey_.size() != aesKeyBytes || iv.size() != aesBlockBytes || ciphertext.isEmpty()
        || ciphertext.size() % aesBlockBytes != 0)
        return std::nullopt;
    const CipherContext context(EVP_CIPHER_CTX_new());
    QByteArray plain(ciphertext.size(), '\0');
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    int written = 0;
    int last = 0;
    const bool decrypted =
        context
        && EVP_DecryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr,
                              reinterpret_cast<const unsigned char*>(aesKey_.constData()),
                              reinterpret_cast<const unsigned char*>(iv.constData())) == 1
        && EVP_DecryptUpdate(context.get(), out, &written, reinterpret_cast<const unsigned char*>(ciphertext.constData()),
                             static_cast<int>(ciphertext.size())) == 1
        && EVP_DecryptFinal_ex(context.get(), out + written, &last) == 1;
    if (!decrypted) {
        // Earlier blocks may already be decrypted in the buffer when the padding of the last one
        // fails.
        OPENSSL_cleanse(plain.data(), static_cast<std::size_t>(plain.size()));
        return std::nullopt;
    }
    plain.truncate(written + last);
    return plain;
}

}  // namespace fenro
