#include "services/vault/key_derivation.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

QByteArray byteRange(int first, int last)
{
    QByteArray bytes;
    for (int value = first; value <= last; ++value)
        bytes.append(static_cast<char>(value));
    return bytes;
}

struct HkdfCase {
    const char* name;
    QByteArray inputKey;
    QByteArray salt;
    QByteArray info;
    int length;
    const char* expected;
};

// RFC 5869, appendix A, test cases 1 to 3 (SHA-256).
TEST(KeyDerivation, HkdfSha256MatchesRfc5869)
{
    const HkdfCase cases[] = {
        {"basic", QByteArray(22, '\x0b'), byteRange(0x00, 0x0c), byteRange(0xf0, 0xf9), 42,
         "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"},
        {"long inputs", byteRange(0x00, 0x4f), byteRange(0x60, 0xaf), byteRange(0xb0, 0xff), 82,
         "b11e398dc80327a1c8e7f78c596a49344f012eda2d4efad8a050cc4c19afa97c59045a99cac7827271cb41c65e590e09da3275600c2f0"
         "9b8367793a9aca3db71cc30c58179ec3e87c14c01d5c1f3434f1d87"},
        {"empty salt and info", QByteArray(22, '\x0b'), {}, {}, 42,
         "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8"},
    };
    for (const HkdfCase& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(hkdfSha256(test.inputKey, test.salt, test.info, test.length).toHex(), QByteArray(test.expected));
    }
}

}  // namespace
}  // namespace fenro
