#pragma once

#include <QByteArray>

#include <memory>
#include <optional>

namespace fenro {

// The client's side of the Secret Service's "dh-ietf1024-sha256-aes128-cbc-pkcs7"
// session: an ephemeral Diffie-Hellman key pair in the 1024-bit MODP group of
// RFC 2409 (generator 2); the shared secret, padded to the group's 128 bytes,
// expanded with HKDF-SHA256 (no salt, no info) into an AES-128 key; secrets
// sent in CBC mode with PKCS#7 padding and a random IV of their own.
class SecretSessionCipher {
public:
    // A fresh key pair; none when the crypto library fails.
    static std::unique_ptr<SecretSessionCipher> create();
    ~SecretSessionCipher();

    SecretSessionCipher(const SecretSessionCipher&) = delete;
    SecretSessionCipher& operator=(const SecretSessionCipher&) = delete;

    // The public key as the service takes it: big-endian bytes.
    QByteArray publicKey() const;
    // Derives the session's AES key from the service's public key; false
    // when that key is not one of the group's.
    bool agree(const QByteArray& servicePublicKey);
    // The plaintext of a secret the service sent; none when it does not
    // decrypt or its padding is wrong.
    std::optional<QByteArray> decrypt(const QByteArray& iv, const QByteArray& ciphertext) const;

private:
    struct KeyPair;
    explicit SecretSessionCipher(std::unique_ptr<KeyPair> keys);

    std::unique_ptr<KeyPair> keys_;
    QByteArray aesKey_;
};

}  // namespace fenro
