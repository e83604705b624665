/*
 * Keeps the running mail counts of one account: add adjusts the folder's entry first and then, for
 * inbox mail, the pair of counts its screening state picks. Negative amounts are valid, as remove
 * relies on them.
 */
#include "store/records/mailbox_counts.h"

#include "store/records/mail_vocabulary.h"

#include <algorithm>

namespace fenro {

void MailboxCounts::add(const QString& folder, const QString& screeningState, int total, int unread)
{
    auto found = std::find_if(folders.begin(), folders.end(),
                              [&](const FolderCount& count) { return count.folder == folder; });
    if (found == folders.end()) {
        // Inserting at the lower bound keeps the folders in name order, which the defaulted
        // comparison of two counts depends on.
        const auto before = std::lower_bound(folders.begin(), folders.end(), folder,
                                             [](const FolderCount& count, const QString& name) {
                                                 return count.folder < name;
                                             });
        found = folders.insert(before, FolderCount{.folder = folder});
    }
    found->total += total;
    found->unread += unread;
    if (folder != vocabulary::folder::inbox)
        return;
    // A blocked inbox message reaches neither pair and shows only in the folder's own count.
    if (screeningState == vocabulary::screening::accepted) {
        inboxTotal += total;
        inboxUnread += unread;
    } else if (screeningState == vocabulary::screening::pending) {
        screening += total;
        screeningUnread += unread;
    }
}

}  // namespace fenro
