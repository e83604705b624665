#pragma once

#include "mail/imap/imap_inbox_sync.h"

#include <QByteArray>
#include <QDateTime>
#include <QtGlobal>

#include <map>
#include <optional>
#include <utility>
#include <vector>

struct mailimap_search_key;
struct mailimap_set;

namespace fenro {

class ImapConnection;

// The flags a client shows of a message.
struct ImapFlagState {
    bool seen = false;
    bool flagged = false;

    bool operator==(const ImapFlagState&) const = default;
};

// One whole message with its flags.
struct ImapRawMessage {
    QByteArray raw{};
    ImapFlagState flags{};
    // When the server took the message in (INTERNALDATE), if it said.
    std::optional<QDateTime> receivedAt{};
};

// The whole messages (BODY.PEEK[]: their \Seen flag stays as it was), with
// their flags and INTERNALDATE, of the given UIDs of the selected mailbox, by
// UID. A UID the server no longer holds
// is missing from the answer.
std::map<qint64, ImapRawMessage> fetchRawMessages(const ImapConnection& connection, const std::vector<qint64>& uids);

// The flags of the messages in the UID range [first, last] of the selected
// mailbox; with `changedSince` (CONDSTORE) only of those changed after that
// mod-sequence.
std::vector<std::pair<qint64, ImapFlagState>> fetchFlags(const ImapConnection& connection, qint64 first, qint64 last,
                                                         std::optional<qint64> changedSince);

// The Message-ID header lines of the given UIDs of the selected mailbox, by UID.
std::map<qint64, QByteArray> fetchMessageIdHeaders(const ImapConnection& connection, const std::vector<qint64>& uids);

// UID and size of each message of the selected mailbox in `uids`.
std::vector<ImapListedMessage> listMessages(const ImapConnection& connection, mailimap_set* uids);
// The same for the UIDs from `first` on. A server may answer a range above
// its last UID with its last message: the caller filters.
std::vector<ImapListedMessage> listMessagesFrom(const ImapConnection& connection, qint64 first);
// The UIDs of the selected mailbox's messages matching `key` (UID SEARCH),
// ascending. Takes `key`.
std::vector<qint64> searchUids(const ImapConnection& connection, mailimap_search_key* key);
// The UIDs of the selected mailbox's messages in [first, last], ascending;
// any other UID a server answers with is left out.
std::vector<qint64> searchUidsBetween(const ImapConnection& connection, qint64 first, qint64 last);

}  // namespace fenro
