#pragma once

#include <QString>

namespace fenro {

// The vault's recovery phrase: twelve BIP-39 English words, lower case,
// separated by single spaces.
class RecoveryPhrase {
public:
    RecoveryPhrase() = delete;

    // A new phrase from 128 bits of secure randomness.
    static QString generate();

    // Trimmed, lower case, the words rejoined with single spaces.
    static QString normalize(const QString& text);

    // Whether the normalised text is a valid BIP-39 English mnemonic of any
    // valid length. Never throws.
    static bool isValid(const QString& text);
};

}  // namespace fenro
