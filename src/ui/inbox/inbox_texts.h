#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace fenro {

// The compact app bar's title: the account id for one account, else
// "All inboxes (2)".
QString compactInboxTitle(const std::vector<QString>& accounts);

// The notice for a change of the new-arrival count, or none when the count did
// not rise to a new value above 0.
std::optional<QString> newArrivalsNotice(int previous, int current);

// What an empty inbox says, given how many messages wait in Screening.
QString inboxZeroText(int waitingInScreening);

// The unread button's tooltip: "3 unread" or "No unread mail".
QString unreadTooltip(int unreadCount);

// The list header's count: "3 unread" or "all read".
QString unreadHeaderText(int unreadCount);

// The search list's text when nothing matched.
QString noSearchMatchText(const QString& query);

}  // namespace fenro
