#include "services/vault/bip39.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

struct Bip39Vector {
    const char* entropy;
    const char* mnemonic;
    const char* seedWithTrezor;
};

// Reference vectors of BIP-39 (English, passphrase "TREZOR").
const Bip39Vector referenceVectors[] = {
    {"00000000000000000000000000000000",
     "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about",
     "c55257c360c07c72029aebc1b53c05ed0362ada38ead3e3e9efa3708e53495531f09a6987599d18264c1e1c92f2cf141630c7a3c4ab7c81b2f001698e7463b04"},
    {"7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f",
     "legal winner thank year wave sausage worth useful legal winner thank yellow",
     "2e8905819b8723fe2c1d161860e5ee1830318dbf49a83bd451cfb8440c28bd6fa457fe1296106559a3c80937a1c1069be3a3a5bd381ee6260e8d9739fce1f607"},
    {"80808080808080808080808080808080",
     "letter advice cage absurd amount doctor acoustic avoid letter advice cage above",
     "d71de856f81a8acc65e6fc851a38d4d7ec216fd0796d0a6827a3ad6ed5511a30fa280f12eb2e47ed2ac03b5c462a0358d18d69fe4f985ec81778c1b370b652a8"},
    {"ffffffffffffffffffffffffffffffff",
     "zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo wrong",
     "ac27495480225222079d7be181583751e86f571027b0497b5b5d11218e0a8a13332572917f0f8e5a589620c6f15b11c61dee327651a14c34e18231052e48c069"},
    {"9e885d952ad362caeb4efe34a8e91bd2",
     "ozone drill grab fiber curtain grace pudding thank cruise elder eight picnic",
     "274ddc525802f7c828d8ef7ddbcdc5304e87ac3535913611fbbfa986d0c9e5476c91689f9c8a54fd55bd38606aa6a8595ad213d4c9c9f9aca3fb217069a41028"},
    {"6610b25967cdcca9d59875f5cb50b0ea75433311869e930b",
     "gravity machine north sort system female filter attitude volume fold club stay feature office ecology stable narrow fog",
     "628c3827a8823298ee685db84f55caa34b5cc195a778e52d45f59bcf75aba68e4d7590e101dc414bc1bbd5737666fbbef35d1f1903953b66624f910feef245ac"},
    {"0000000000000000000000000000000000000000000000000000000000000000",
     "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
     "abandon abandon abandon abandon abandon abandon abandon abandon abandon art",
     "bda85446c68413707090a52022edd26a1c9462295029f2e60cd7c4f2bbd3097170af7a4d73245cafa9c3cca8d561a7c3de6f5d4a10be8ed2a5e608d68f92fcc8"},
    {"f585c11aec520db57dd353c69554b21a89b20fb0650966fa0a9d6f74fd989d8f",
     "void come effort suffer camp survey warrior heavy shoot primary clutch crush open amazing screen patrol group "
     "space point ten exist slush involve unfold",
     "01f5bced59dec48e362f2c45b5de68b9fd6c92c6634f44d6d40aab69056506f0e35524a518034ddc1192e1dacd32c1ed3eaa3c3b131c88ed8e7e54c49a5d0998"},
};

TEST(Bip39, WordListIsTheEnglishList)
{
    const QStringList& words = bip39::englishWords();
    ASSERT_EQ(words.size(), 2048);
    EXPECT_EQ(words.first(), "abandon");
    EXPECT_EQ(words[1024], "length");
    EXPECT_EQ(words.last(), "zoo");
}

TEST(Bip39, ReferenceVectors)
{
    for (const Bip39Vector& vector : referenceVectors) {
        SCOPED_TRACE(vector.entropy);
        const QByteArray entropy = QByteArray::fromHex(vector.entropy);
        const QString mnemonic = QString::fromLatin1(vector.mnemonic);
        EXPECT_EQ(bip39::mnemonicFromEntropy(entropy), mnemonic);
        EXPECT_EQ(bip39::entropyFromMnemonic(mnemonic), entropy);
        EXPECT_EQ(bip39::mnemonicSeed(mnemonic, QStringLiteral("TREZOR")).toHex(), QByteArray(vector.seedWithTrezor));
    }
}

TEST(Bip39, RejectsInvalidMnemonics)
{
    const char* invalid[] = {
        "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon",  // checksum
        "legal winner thank year wave sausage worth useful legal winner thank thank",  // checksum
        "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about",  // eleven words
        "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about",
        "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon fenro",  // unknown word
        "Abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about",  // not normalised
        "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon  about",
        "",
    };
    for (const char* mnemonic : invalid) {
        SCOPED_TRACE(mnemonic);
        EXPECT_FALSE(bip39::entropyFromMnemonic(QString::fromLatin1(mnemonic)).has_value());
    }
}

}  // namespace
}  // namespace fenro
