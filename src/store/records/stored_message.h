#pragma once

#include "store/records/mail_vocabulary.h"
#include "parsers/mail_message.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace fenro {

// The header of one message as the local store keeps it.
struct StoredMessage {
    QString accountId{};
    QString remoteId{};
    std::optional<QString> threadId{};
    QString fromAddress{};
    std::optional<QString> fromDisplay{};
    std::optional<QString> subject{};
    std::optional<QString> preview{};
    std::optional<QDateTime> sentAt{};
    bool isRead = false;
    bool isStarred = false;
    std::optional<QString> rfcMessageId{};
    QString screeningState = vocabulary::screening::pending;
    // The addresses in the To and Cc headers.
    std::vector<QString> to{};
    std::vector<QString> cc{};

    QString key() const { return vocabulary::messageKey(accountId, remoteId); }

    bool operator==(const StoredMessage&) const = default;
};

// The fetched body of a message.
struct StoredBody {
    std::optional<QString> plainText{};
    std::optional<QString> html{};

    bool operator==(const StoredBody&) const = default;
};

}  // namespace fenro
