#pragma once

#include "store/records/local_draft.h"

#include <QString>

#include <optional>
#include <vector>

namespace fenro {

// A calendar object sent as a scheduling message (RFC 6047): an iTIP answer
// beside the text, as text/calendar with its method.
struct CalendarPart {
    // "REPLY", "REQUEST", …
    QString method{};
    QByteArray ics{};

    bool operator==(const CalendarPart&) const = default;
};

// One message ready to send, as handed to a mail provider. Built by
// composeDraft.
struct DraftMessage {
    std::vector<QString> to{};
    std::vector<QString> cc{};
    std::vector<QString> bcc{};
    // No subject means the message carries no Subject header.
    std::optional<QString> subject{};
    // The plain-text body; always present.
    QString text{};
    // An HTML alternative; present only when a signature was appended.
    std::optional<QString> html{};
    DraftKind kind = DraftKind::fresh;
    // The provider's id of the message answered or forwarded.
    std::optional<QString> inReplyTo{};
    // The provider's id of the conversation to file the message into.
    std::optional<QString> threadRemoteId{};
    // The Message-ID of the answered message (In-Reply-To header).
    std::optional<QString> rfcInReplyTo{};
    // The conversation's Message-IDs, oldest first (References header).
    std::vector<QString> rfcReferences{};
    std::vector<DraftAttachmentData> attachments{};
    // The Message-ID header, angle brackets included; the provider makes one
    // up when absent.
    std::optional<QString> rfcMessageId{};
    // Sent as a third alternative of the body.
    std::optional<CalendarPart> calendar{};

    bool operator==(const DraftMessage&) const = default;
};

}  // namespace fenro
