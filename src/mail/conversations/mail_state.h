#pragma once

#include "mail/conversations/message_list.h"
#include "store/records/mailbox_counts.h"
#include "store/records/stored_message.h"
#include "store/records/sync_result.h"

#include <QString>

#include <optional>
#include <vector>

namespace fenro {

// The immutable snapshot of mail that the mail controller publishes to the screens.
struct MailState {
    bool hasMore = false;
    std::vector<QString> accounts{};
    MessageList messages{};
    bool syncing = false;
    std::optional<QString> error{};
    int newArrivals = 0;
    // How far the download of older mail has come, over the accounts still
    // downloading; none when every account is complete.
    std::optional<SyncProgress> olderMail{};
    // The store's counts of each account's folders, in account order; they
    // count every stored message, not only the loaded ones.
    std::vector<MailboxCounts> counts{};

    // Fields to change in a copy. Unset fields keep their value, except `error`,
    // which is always replaced: a copy made without an error clears it.
    struct Changes {
        std::optional<std::vector<QString>> accounts{};
        std::optional<std::vector<StoredMessage>> messages{};
        std::optional<bool> syncing{};
        std::optional<bool> hasMore{};
        std::optional<int> newArrivals{};
        std::optional<QString> error{};
        std::optional<std::optional<SyncProgress>> olderMail{};
        std::optional<std::vector<MailboxCounts>> counts{};
    };

    MailState copyWith(Changes changes) const;

    // Accepted messages, in list order.
    std::vector<StoredMessage> inbox() const;
    static bool isInInbox(const StoredMessage& message);
    // Messages waiting in Screening, in list order.
    std::vector<StoredMessage> screening() const;
    // The store's counts over every account: messages waiting in Screening,
    // unread accepted messages of the inbox, and a folder's counts.
    int screeningCount() const;
    int unreadCount() const;
    FolderCount folderCount(const QString& folder) const;
    bool connected() const { return !accounts.empty(); }

    bool operator==(const MailState&) const = default;
};

}  // namespace fenro
