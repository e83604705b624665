/*
 * Converts between entropy and mnemonic words, and stretches a mnemonic into a seed. Both
 * directions treat the data as one string of bits, highest bit first, cut into 11-bit word indexes
 * with the checksum at the end. The word list and its reverse index are loaded on first use and
 * shared by later calls. Making a seed needs neither of them and does not check the words, so
 * callers validate a mnemonic first.
 */
#include "services/vault/bip39.h"

#include "services/vault/key_derivation.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>

#include <stdexcept>
#include <vector>

namespace fenro::bip39 {

namespace {

constexpr int wordCountInList = 2048;
constexpr int bitsPerWord = 11;
constexpr int seedRounds = 2048;
constexpr int seedLength = 64;

QStringList loadEnglishWords()
{
    QFile file(QStringLiteral(":/fenro/bip39/english.txt"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("The BIP-39 word list is missing from the application.");
    // Splits at line feeds only, so the resource must not use CRLF endings: the carriage return
    // would become part of each word.
    const QStringList words = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (words.size() != wordCountInList)
        throw std::runtime_error("The BIP-39 word list does not hold 2048 words.");
    return words;
}

const QHash<QString, int>& wordIndexes()
{
    static const QHash<QString, int> indexes = [] {
        QHash<QString, int> byWord;
        const QStringList& words = englishWords();
        for (int i = 0; i < words.size(); ++i)
            byWord.insert(words[i], i);
        return byWord;
    }();
    return indexes;
}

bool bitAt(QByteArrayView bytes, int index)
{
    // Bit 0 is the highest bit of byte 0. Index 10 is in byte 1, shifted right by 7 - 2 = 5.
    return (static_cast<unsigned char>(bytes[index / 8]) >> (7 - index % 8)) & 1;
}

QByteArray sha256(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

}  // namespace

const QStringList& englishWords()
{
    // If loading throws, the static stays uninitialised and the next call tries again.
    static const QStringList words = loadEnglishWords();
    return words;
}

QString mnemonicFromEntropy(QByteArrayView entropy)
{
    const int entropyBits = static_cast<int>(entropy.size()) * 8;
    if (entropyBits < 128 || entropyBits > 256 || entropyBits % 32 != 0)
        throw std::invalid_argument("BIP-39 entropy must be 16 to 32 bytes, a multiple of 4.");
    // The whole hash is appended, but the loop reads only its first entropyBits / 32 bits.
    const QByteArray bits = entropy.toByteArray() + sha256(entropy);
    // 16 bytes give (128 + 4) / 11 = 12 words; 32 bytes give (256 + 8) / 11 = 24.
    const int wordCount = (entropyBits + entropyBits / 32) / bitsPerWord;
    QStringList words;
    for (int word = 0; word < wordCount; ++word) {
        int index = 0;
        for (int bit = 0; bit < bitsPerWord; ++bit)
            index = (index << 1) | (bitAt(bits, word * bitsPerWord + bit) ? 1 : 0);
        words.append(englishWords()[index]);
    }
    return words.join(QLatin1Char(' '));
}

std::optional<QByteArray> entropyFromMnemonic(const QString& mnemonic)
{
    // Empty parts are kept, so a doubled space yields an empty word, which the list does not
    // contain.
    const QStringList words = mnemonic.split(QLatin1Char(' '));
    if (words.size() < 12 || words.size() > 24 || words.size() % 3 != 0)
        return std::nullopt;
    std::vector<bool> bits;
    for (const QString& word : words) {
        const auto found = wordIndexes().constFind(word);
        if (found == wordIndexes().constEnd())
            return std::nullopt;
        for (int bit = bitsPerWord - 1; bit >= 0; --bit)
            bits.push_back((*found >> bit) & 1);
    }
    const int checksumBits = static_cast<int>(words.size()) / 3;
    // Twelve words carry 132 bits: 4 of checksum and 128 of entropy.
    const int entropyBits = static_cast<int>(bits.size()) - checksumBits;
    QByteArray entropy(entropyBits / 8, '\0');
    for (int bit = 0; bit < entropyBits; ++bit) {
        if (bits[static_cast<size_t>(bit)])
            entropy[bit / 8] = static_cast<char>(entropy[bit / 8] | (1 << (7 - bit % 8)));
    }
    const QByteArray hash = sha256(entropy);
    for (int bit = 0; bit < checksumBits; ++bit) {
        // With twelve words only 4 bits are compared, so about one in 16 random sequences of
        // listed words still passes.
        if (bits[static_cast<size_t>(entropyBits + bit)] != bitAt(hash, bit))
            return std::nullopt;
    }
    return entropy;
}

QByteArray mnemonicSeed(const QString& mnemonic, const QString& passphrase)
{
    const QByteArray password = mnemonic.normalized(QString::NormalizationForm_KD).toUtf8();
    // The passphrase enters through the salt, so a different one gives a different seed, not an
    // error.
    const QByteArray salt = (QStringLiteral("mnemonic") + passphrase).normalized(QString::NormalizationForm_KD).toUtf8();
    return pbkdf2HmacSha512(password, salt, seedRounds, seedLength);
}

}  // namespace fenro::bip39
