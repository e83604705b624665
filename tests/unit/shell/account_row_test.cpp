/*
 * Checks how the account row gets its name, address and initials. The name is built from the
 * address when no user name is known, and the signed-in account takes precedence over the mail
 * accounts.
 */
#include "ui/app/account_row.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

TEST(NameFromAddress, CapitalisesEachPieceOfTheLocalPart)
{
    // Dots, underscores and hyphens separate pieces, but an apostrophe does not. Two dots in a row
    // leave no empty piece, so "a..b" becomes "A B". Text without an @ is used whole.
    const std::pair<QString, QString> cases[] = {
        {"ada.lovelace@example.com", "Ada Lovelace"},
        {"grace_hopper-navy@x.org", "Grace Hopper Navy"},
        {"mcDonald.o'neil@x.org", "McDonald O'neil"},  // the rest of each piece is kept as it is
        {"élodie@x.fr", "Élodie"},
        {"a..b@x.org", "A B"},
        {"nobody", "Nobody"},
    };
    for (const auto& [address, name] : cases)
        EXPECT_EQ(nameFromAddress(address), name) << address.toStdString();
}

TEST(AccountRow, PrefersThePlatformAccountThenTheFirstMailAccount)
{
    const std::vector<QString> mail{QStringLiteral("ada.lovelace@example.com"), QStringLiteral("second@x.org")};

    EXPECT_EQ(accountRowFor(std::nullopt, {}), std::nullopt) << "neither known: no row";

    EXPECT_EQ(accountRowFor(std::nullopt, mail),
              (AccountRow{.address = "ada.lovelace@example.com", .name = "Ada Lovelace", .initials = "A"}));

    // A given user name is shown as it is, and the mail accounts are ignored. Three words still
    // yield a single initial, "R".
    const SignedInAccount named{.email = "grace@fenro.test", .userName = QStringLiteral("Rear Admiral Hopper")};
    EXPECT_EQ(accountRowFor(named, mail),
              (AccountRow{.address = "grace@fenro.test", .name = "Rear Admiral Hopper", .initials = "R"}));

    const SignedInAccount unnamed{.email = "grace.hopper@fenro.test", .userName = std::nullopt};
    EXPECT_EQ(accountRowFor(unnamed, {}),
              (AccountRow{.address = "grace.hopper@fenro.test", .name = "Grace Hopper", .initials = "G"}));
}

}  // namespace
}  // namespace fenro
