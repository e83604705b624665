#pragma once

#include "store/records/local_draft.h"

#include <QString>

#include <optional>
#include <vector>

namespace fenro {

// Prefilled content of a reply, a reply to all or a forward.
struct ReplySeed {
    DraftKind kind = DraftKind::reply;
    std::vector<QString> to{};
    std::vector<QString> cc{};
    // Prefixed with "Re: " or "Fwd: ".
    QString subject{};
    // The quoted reply or the forwarded-message block.
    QString body{};
    // The provider's id of the message answered or forwarded.
    std::optional<QString> inReplyTo{};
    // The provider's id of that message's conversation.
    std::optional<QString> threadRemoteId{};
    // The Message-ID of the full message, when known.
    std::optional<QString> rfcInReplyTo{};
    // The full message's References, then its Message-ID.
    std::vector<QString> rfcReferences{};
    // For a forward: the message whose attachments are sent again.
    std::optional<QString> forwardOf{};
    // The account that received the answered message: it sends the answer,
    // and a forward's attachments are its message's.
    QString accountId{};

    bool operator==(const ReplySeed&) const = default;
};

}  // namespace fenro
