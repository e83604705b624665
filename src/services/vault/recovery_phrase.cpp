/*
 * Makes and checks recovery phrases on top of the BIP-39 functions.
 */
#include "services/vault/recovery_phrase.h"

#include "services/vault/bip39.h"
#include "services/vault/secure_random.h"

namespace fenro {

namespace {
// 128 bits plus 4 checksum bits make twelve 11-bit words.
constexpr int phraseEntropyBytes = 16;
}

QString RecoveryPhrase::generate()
{
    return bip39::mnemonicFromEntropy(secureRandomBytes(phraseEntropyBytes));
}

QString RecoveryPhrase::normalize(const QString& text)
{
    return text.simplified().toLower();
}

bool RecoveryPhrase::isValid(const QString& text)
{
    // A word list that cannot be loaded throws; that too becomes false.
    try {
        return bip39::entropyFromMnemonic(normalize(text)).has_value();
    } catch (...) {
        return false;
    }
}

}  // namespace fenro
