#pragma once

#include <QString>

#include <vector>

namespace fenro {

// How many messages one folder of an account holds, and how many of them are
// unread, whatever their screening state.
struct FolderCount {
    QString folder{};
    int total = 0;
    int unread = 0;

    bool operator==(const FolderCount&) const = default;
};

// What the store counts for one account. The inbox counts only accepted
// mail; what waits in Screening is counted on its own.
struct MailboxCounts {
    QString accountId{};
    int inboxTotal = 0;
    int inboxUnread = 0;
    int screening = 0;
    int screeningUnread = 0;
    // Every folder that holds a message, by folder name.
    std::vector<FolderCount> folders{};

    // The count of `folder`; zeros for a folder that holds nothing.
    FolderCount folder(const QString& name) const
    {
        for (const FolderCount& count : folders) {
            if (count.folder == name)
                return count;
        }
        return FolderCount{.folder = name};
    }

    // Counts `total` messages of `folder` in `screeningState`, `unread` of
    // them unread.
    void add(const QString& folder, const QString& screeningState, int total, int unread);
    // Takes one message of `folder` out of the counts, as `add` counted it.
    void remove(const QString& folder, const QString& screeningState, bool unread)
    {
        add(folder, screeningState, -1, unread ? -1 : 0);
    }

    bool operator==(const MailboxCounts&) const = default;
};

}  // namespace fenro
