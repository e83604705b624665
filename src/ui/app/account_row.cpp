/*
 * Picks the account for the sidebar and gives it a name and initials, deriving the name from the
 * address when no user name is available.
 */
#include "ui/app/account_row.h"

#include "ui/theme/initials.h"

#include <QRegularExpression>

namespace fenro {

QString nameFromAddress(const QString& address)
{
    static const QRegularExpression separators(QStringLiteral("[._-]"));
    const QString localPart = address.section(QLatin1Char('@'), 0, 0);
    // Empty parts must be skipped because the loop reads piece[0]: "ada..lovelace@x" would
    // otherwise yield an empty piece.
    QStringList pieces = localPart.split(separators, Qt::SkipEmptyParts);
    for (QString& piece : pieces)
        piece[0] = piece[0].toUpper();
    return pieces.join(QLatin1Char(' '));
}

std::optional<AccountRow> accountRowFor(const std::optional<SignedInAccount>& platform,
                                        const std::vector<QString>& mailAccounts)
{
    QString address;
    QString name;
    if (platform && !platform->email.isEmpty()) {
        address = platform->email;
        name = platform->userName.value_or(QString()).trimmed();
    } else if (!mailAccounts.empty()) {
        address = mailAccounts.front();
    } else {
        return std::nullopt;
    }
    // Covers mail accounts, which bring no name, and a platform user name that is missing or only
    // spaces.
    if (name.isEmpty())
        name = nameFromAddress(address);
    return AccountRow{.address = address, .name = name, .initials = initialsFor(name, address)};
}

}  // namespace fenro
