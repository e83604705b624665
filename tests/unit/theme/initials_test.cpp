#include "ui/theme/initials.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

struct InitialsCase {
    const char* why;
    QString name;
    QString address;
    QString expected;
};

TEST(InitialsFor, TakesTheFirstGraphemeOfTheFirstWordUpperCased)
{
    const InitialsCase cases[] = {
        {"absent name, accented address", {}, QStringLiteral("élodie@example.com"), QStringLiteral("É")},
        {"leading spaces, two words", QStringLiteral("   ada lovelace"), QStringLiteral("x@y.z"), QStringLiteral("A")},
        {"blank name falls back to the address", QStringLiteral("  \t "), QStringLiteral("bob@x.org"), QStringLiteral("B")},
        {"decomposed accent stays with its letter", QStringLiteral("e\u0301mile"), {}, QStringLiteral("E\u0301")},
        {"emoji with a modifier is one character", QStringLiteral("\U0001F44D\U0001F3FD team"), {},
         QStringLiteral("\U0001F44D\U0001F3FD")},
        {"flag of two regional indicators is one character", QStringLiteral("\U0001F1EB\U0001F1F7"), {},
         QStringLiteral("\U0001F1EB\U0001F1F7")},
        {"both empty", {}, {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(initialsFor(c.name, c.address), c.expected) << c.why;
}

}  // namespace
}  // namespace fenro
