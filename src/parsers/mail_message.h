#pragma once

#include "parsers/mailing_list.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace fenro {

// Metadata of one attachment; `id` is unique within its message.
struct MailAttachment {
    QString id{};
    QString filename{};
    std::optional<QString> mimeType{};
    qint64 size = 0;

    bool operator==(const MailAttachment&) const = default;
};

// What the server says about a message's state. A field left empty is one the
// server did not report, and the local value stands. `folder` is a local
// folder name ("INBOX", "ARCHIVE", "SENT", "TRASH").
struct ServerMessageState {
    std::optional<bool> isRead{};
    std::optional<bool> isStarred{};
    std::optional<QString> folder{};

    bool operator==(const ServerMessageState&) const = default;
};

// One message as fetched from the server, with its bodies and attachment
// metadata. Addresses are trimmed and lower-cased; `fromAddress` is "" when
// the message has no sender.
struct MailMessage {
    QString remoteId{};
    QString fromAddress{};
    std::optional<QString> fromName{};
    std::optional<QString> subject{};
    std::optional<QString> plainText{};
    std::optional<QString> html{};
    std::optional<QDateTime> date{};
    // When the server took the message in, where that differs from `date`
    // (IMAP's INTERNALDATE beside the Date header); none where the provider
    // already dates messages by their arrival.
    std::optional<QDateTime> receivedAt{};
    std::vector<QString> to{};
    std::vector<QString> cc{};
    // The Message-ID header value, trimmed, angle brackets kept.
    std::optional<QString> rfcMessageId{};
    // The ids of the References header, in header order.
    std::vector<QString> rfcReferences{};
    std::vector<MailAttachment> attachments{};
    // The conversation the provider files the message under (Gmail's
    // threadId, Graph's conversationId, or one derived from the headers).
    std::optional<QString> threadId{};
    ServerMessageState serverState{};
    // Present when the message says how to leave the list it came through.
    std::optional<MailingListHeaders> mailingList{};

    bool operator==(const MailMessage&) const = default;
};

}  // namespace fenro
