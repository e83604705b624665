/*
 * Tests the client half of an encrypted Secret Service session against a service half built here
 * on OpenSSL. The client offers its public key, serviceAgreeingWith answers with its own and
 * derives the AES key, the client agrees on that answer, and encrypted() then produces what the
 * client must decrypt. Since the two halves share no code, a mistake in the client's key
 * derivation shows up as a failed decryption. Before a successful agree the client has no key and
 * must refuse to decrypt.
 */
#include "core/native/secret_session_cipher.h"

#include <QString>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <gtest/gtest.h>

#include <memory>

namespace fenro {
namespace {

// The Secret Service's side of a "dh-ietf1024-sha256-aes128-cbc-pkcs7" session,
// worked out here from the algorithm's definition with OpenSSL's primitives:
// a private number, its public key, and the AES key from the shared secret.
struct ServiceSide {
    // Written without leading zero bytes, so it may be shorter than 128 bytes, and the client has
    // to accept that.
    QByteArray publicKey;
    QByteArray aesKey;
    // Tells the test which of the two cases it has drawn, as the secret itself is not kept.
    bool secretHadLeadingZero = false;
};

using Bignum = std::unique_ptr<BIGNUM, decltype(&BN_free)>;

// Reads the bytes as an unsigned number, most significant byte first. The returned pointer owns
// the number and frees it.
Bignum number(const QByteArray& bytes)
{
    return {BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<int>(bytes.size()), nullptr),
            &BN_free};
}

// Fills up with zero bytes on the left: the value 5 at width 4 becomes 00 00 00 05. The width must
// be at least the number's own length, or nothing useful is written.
QByteArray bytesOf(const BIGNUM* value, int width)
{
    QByteArray bytes(width, '\0');
    BN_bn2binpad(value, reinterpret_cast<unsigned char*>(bytes.data()), width);
    return bytes;
}

// Derives 16 bytes, the key size of AES-128, with neither salt nor info set. The secret is taken
// by value because OSSL_PARAM wants a pointer to writable memory; the digest name is a local array
// for the same reason.
QByteArray hkdfSha256(QByteArray secret)
{
    std::unique_ptr<EVP_KDF, decltype(&EVP_KDF_free)> kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr), &EVP_KDF_free);
    std::unique_ptr<EVP_KDF_CTX, decltype(&EVP_KDF_CTX_free)> context(EVP_KDF_CTX_new(kdf.get()), &EVP_KDF_CTX_free);
    char digest[] = "SHA256";
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, secret.data(), static_cast<std::size_t>(secret.size())),
        OSSL_PARAM_construct_end(),
    };
    QByteArray key(16, '\0');
    EVP_KDF_derive(context.get(), reinterpret_cast<unsigned char*>(key.data()), 16, params);
    return key;
}

// Does the Diffie-Hellman exchange for the service. With generator g, prime p and private number x
// it publishes g^x mod p and raises the client's public key to x. The client reaches the same
// secret by raising the service's public key to its own private number.
ServiceSide serviceAgreeingWith(const QByteArray& clientPublicKey)
{
    BIGNUM* prime = nullptr;
    // BN_hex2bn allocates the number itself because the pointer is null; the owner below takes it
    // over and frees it.
    BN_hex2bn(&prime, "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74020BBEA63B139B22514A08798E3404DD"
                      "EF9519B3CD3A431B302B0A6DF25F14374FE1356D6D51C245E485B576625E7EC6F44C42E9A637ED6B0BFF5CB6F406B7ED"
                      "EE386BFB5A899FA5AE9F24117C4B1FE649286651ECE65381FFFFFFFFFFFFFFFF");
    const Bignum p(prime, &BN_free);
    const Bignum g(BN_new(), &BN_free);
    BN_set_word(g.get(), 2);
    const Bignum privateNumber(BN_new(), &BN_free);
    BN_rand(privateNumber.get(), 256, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY);
    std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> context(BN_CTX_new(), &BN_CTX_free);
    const Bignum publicNumber(BN_new(), &BN_free);
    const Bignum shared(BN_new(), &BN_free);
    BN_mod_exp(publicNumber.get(), g.get(), privateNumber.get(), p.get(), context.get());
    BN_mod_exp(shared.get(), number(clientPublicKey).get(), privateNumber.get(), p.get(), context.get());
    // The secret is padded to the full 128 bytes of the prime before the key is derived. Hashing a
    // shortened secret would give another key whenever its first byte is zero.
    return {.publicKey = bytesOf(publicNumber.get(), BN_num_bytes(publicNumber.get())),
            .aesKey = hkdfSha256(bytesOf(shared.get(), 128)),
            .secretHadLeadingZero = BN_num_bytes(shared.get()) < 128};
}

QByteArray encrypted(const QByteArray& key, const QByteArray& iv, const QByteArray& plain)
{
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    // CBC padding adds 1 to 16 bytes, so one extra block is enough: 6 bytes of text become 16, and
    // 16 become 32.
    QByteArray out(plain.size() + 16, '\0');
    int written = 0;
    int last = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    EVP_EncryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                       reinterpret_cast<const unsigned char*>(iv.constData()));
    EVP_EncryptUpdate(context.get(), bytes, &written, reinterpret_cast<const unsigned char*>(plain.constData()),
                      static_cast<int>(plain.size()));
    // Writes the padded last block behind what is already there; the buffer is then cut to the
    // real length.
    EVP_EncryptFinal_ex(context.get(), bytes + written, &last);
    out.truncate(written + last);
    return out;
}

QByteArray randomIv()
{
    QByteArray iv(16, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), 16);
    return iv;
}

// One in 256 shared secrets starts with a zero byte, which the service keeps
// as padding: both kinds are found by trying fresh key pairs.
TEST(SecretSessionCipher, DecryptsWhatTheServiceSentWhateverTheSharedSecretsFirstByte)
{
    for (const bool leadingZero : {false, true}) {
        std::unique_ptr<SecretSessionCipher> client;
        ServiceSide service;
        // The check for a missing client forces a first round: a new ServiceSide already says
        // false, which is the value wanted in the first pass. With a chance of 1 in 256 per try,
        // 5000 tries miss the rare case less than once in a hundred million runs.
        for (int attempt = 0; attempt < 5000 && (!client || service.secretHadLeadingZero != leadingZero); ++attempt) {
            client = SecretSessionCipher::create();
            ASSERT_NE(client, nullptr);
            service = serviceAgreeingWith(client->publicKey());
        }
        // Makes sure the loop ended because the wanted case was found and not because the tries
        // ran out.
        ASSERT_EQ(service.secretHadLeadingZero, leadingZero);
        ASSERT_TRUE(client->agree(service.publicKey));

        const QByteArray secret = QStringLiteral("db key ünïcode ✓").toUtf8();
        const QByteArray iv = randomIv();
        EXPECT_EQ(client->decrypt(iv, encrypted(service.aesKey, iv, secret)), secret) << "leading zero " << leadingZero;
    }
}

TEST(SecretSessionCipher, RefusesKeysOutsideTheGroupAndCiphertextThatDoesNotDecrypt)
{
    const std::unique_ptr<SecretSessionCipher> client = SecretSessionCipher::create();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->publicKey().size(), 128);
    // A public key of 1 makes the shared secret 1 for any private number, so anyone could work out
    // the key.
    EXPECT_FALSE(client->agree(QByteArray(1, '\x01')));
    EXPECT_FALSE(client->agree(QByteArray()));
    // The ciphertext is one whole block and the IV has full length, so the missing key is the
    // reason for the refusal. It also shows that the two refused keys above left nothing behind.
    EXPECT_EQ(client->decrypt(randomIv(), QByteArray(16, 'x')), std::nullopt) << "no key agreed yet";

    const ServiceSide service = serviceAgreeingWith(client->publicKey());
    ASSERT_TRUE(client->agree(service.publicKey));
    const QByteArray iv = randomIv();
    const QByteArray sent = encrypted(service.aesKey, iv, "secret");
    // Proves that key, IV and ciphertext are good, so that each refusal below comes from the one
    // part that was shortened.
    EXPECT_EQ(client->decrypt(iv, sent), QByteArray("secret"));
    EXPECT_EQ(client->decrypt(iv, sent.left(8)), std::nullopt) << "not whole blocks";
    EXPECT_EQ(client->decrypt(iv.left(8), sent), std::nullopt) << "short IV";
}

}  // namespace
}  // namespace fenro
