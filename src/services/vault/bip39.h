#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

// BIP-39 mnemonics over the English word list: entropy to words and back with
// the checksum, and the seed of a mnemonic.
namespace fenro::bip39 {

// The 2048 English words, in list order.
const QStringList& englishWords();

// The mnemonic (words separated by single spaces) of 16, 20, 24, 28 or 32
// bytes of entropy.
QString mnemonicFromEntropy(QByteArrayView entropy);

// The entropy of a mnemonic written with single spaces, or none when a word is
// unknown, the word count is not 12, 15, 18, 21 or 24, or the checksum fails.
std::optional<QByteArray> entropyFromMnemonic(const QString& mnemonic);

// The 64-byte seed: PBKDF2-HMAC-SHA-512, 2048 rounds, salt "mnemonic" plus
// the passphrase, both texts NFKD-normalised.
QByteArray mnemonicSeed(const QString& mnemonic, const QString& passphrase);

}  // namespace fenro::bip39
