/*
 * Builds the short English texts of the inbox from counts, account names and the search query.
 */
#include "ui/inbox/inbox_texts.h"


namespace fenro {

QString compactInboxTitle(const std::vector<QString>& accounts)
{
    if (accounts.size() == 1)
        return accounts.front();
    // Also the title without accounts, which reads "All inboxes (0)".
    return QStringLiteral("All inboxes (%1)").arg(accounts.size());
}

std::optional<QString> newArrivalsNotice(int previous, int current)
{
    // `previous` only holds back a repeat; the text gives the full count, so going from 2 to 5
    // says "5 new messages."
    if (current <= 0 || current == previous)
        return std::nullopt;
    if (current == 1)
        return QStringLiteral("New message.");
    return QStringLiteral("%1 new messages.").arg(current);
}

QString inboxZeroText(int waitingInScreening)
{
    if (waitingInScreening <= 0)
        return QStringLiteral("Inbox zero.");
    return QStringLiteral("Inbox zero. %1 sender%2 waiting in Screening.")
        .arg(waitingInScreening)
        .arg(waitingInScreening == 1 ? QString() : QStringLiteral("s"));
}

QString unreadTooltip(int unreadCount)
{
    return unreadCount == 0 ? QStringLiteral("No unread mail") : QStringLiteral("%1 unread").arg(unreadCount);
}

QString unreadHeaderText(int unreadCount)
{
    return unreadCount == 0 ? QStringLiteral("all read") : QStringLiteral("%1 unread").arg(unreadCount);
}

QString noSearchMatchText(const QString& query)
{
    // Joined rather than filled in with arg(), so the query appears as typed.
    return QStringLiteral("Nothing matches \"") + query + QStringLiteral("\".");
}

}  // namespace fenro
