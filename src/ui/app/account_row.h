#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace fenro {

// Who is signed in to the Fenro platform, as its account overview tells.
struct SignedInAccount {
    QString email{};
    std::optional<QString> userName{};

    bool operator==(const SignedInAccount&) const = default;
};

// The account shown at the foot of the sidebar.
struct AccountRow {
    QString address{};
    QString name{};
    QString initials{};

    bool operator==(const AccountRow&) const = default;
};

// A display name made from an address: the part before the first "@", split
// at ".", "_" and "-", each piece with its first letter upper-cased, joined
// with single spaces ("ada.lovelace@x" gives "Ada Lovelace").
QString nameFromAddress(const QString& address);

// The platform account when one is signed in, otherwise the first connected
// mail account; none when neither is known.
std::optional<AccountRow> accountRowFor(const std::optional<SignedInAccount>& platform,
                                        const std::vector<QString>& mailAccounts);

}  // namespace fenro
