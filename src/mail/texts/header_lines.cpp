/*
 * Composes the sender and the detail line of an open message's header. One case-insensitive
 * comparison with the account id decides both whether the message is the user's own and which
 * recipient reads "me".
 */
#include "mail/texts/header_lines.h"

#include "mail/texts/shown_message_text.h"
#include "parsers/display_text.h"

#include <QStringList>

namespace fenro {
namespace {

bool isAccount(const StoredMessage& message, const QString& address)
{
    return address.compare(message.accountId, Qt::CaseInsensitive) == 0;
}

QString addressList(const StoredMessage& message, const std::vector<QString>& addresses)
{
    QStringList shown;
    // The account's own address takes up one of the places like any other: five recipients give
    // three entries and " and 2 more".
    for (std::size_t i = 0; i < addresses.size() && i < static_cast<std::size_t>(shownRecipients); ++i)
        shown << (isAccount(message, addresses[i]) ? QStringLiteral("me") : displayText(addresses[i]));
    const auto more = static_cast<qsizetype>(addresses.size()) - shown.size();
    QString line = shown.join(QStringLiteral(", "));
    if (more > 0)
        line += QStringLiteral(" and %1 more").arg(more);
    return line;
}

}  // namespace

bool isOwnMessage(const StoredMessage& message)
{
    return isAccount(message, message.fromAddress);
}

QString headerSender(const StoredMessage& message)
{
    return isOwnMessage(message) ? displayText(message.fromAddress) : shownSender(message);
}

QString headerDetails(const StoredMessage& message)
{
    QStringList parts;
    const QString address = displayText(message.fromAddress);
    // `headerSender` already gives the address for an own message or a sender without a display
    // name, so it is not repeated here.
    if (headerSender(message) != address)
        parts << address;
    // A message with only cc addresses skips this and gets no "to" part at all.
    if (message.to.empty() && message.cc.empty())
        parts << QStringLiteral("to me");
    if (!message.to.empty())
        parts << QStringLiteral("to ") + addressList(message, message.to);
    if (!message.cc.empty())
        parts << QStringLiteral("cc ") + addressList(message, message.cc);
    return parts.join(QStringLiteral(" · "));
}

}  // namespace fenro
