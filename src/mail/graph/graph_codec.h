#pragma once

#include "mail/provider/draft_message.h"
#include "store/records/stored_message.h"

#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace fenro {

// The parts of a Graph message resource the app reads.
struct GraphMessageData {
    QString id{};
    QString fromAddress{};
    std::optional<QString> fromName{};
    std::optional<QString> subject{};
    std::optional<QString> bodyPreview{};
    std::optional<QDateTime> receivedDateTime{};
    std::optional<QString> textContent{};
    std::optional<QString> htmlContent{};
    std::vector<QString> to{};
    std::vector<QString> cc{};
    std::optional<QString> internetMessageId{};
    bool hasAttachments = false;
    std::optional<QString> conversationId{};
    std::optional<bool> isRead{};
    // "flag" -> "flagStatus" is "flagged"; none when the message has no flag.
    std::optional<bool> isFlagged{};
    std::optional<QString> parentFolderId{};

    bool operator==(const GraphMessageData&) const = default;
};

// Pure conversions between Graph's message and attachment resources and the
// mail records, and the JSON bodies the Graph provider sends. A message
// without "id", or with members of the wrong type, raises FormatException.
class GraphCodec {
public:
    using Json = nlohmann::ordered_json;

    static GraphMessageData parseMessage(const Json& message);
    static std::vector<MailAttachment> mapAttachments(const std::vector<Json>& attachments);
    // The PATCH body for a reply or forward draft the server created.
    static Json buildDraftUpdate(const DraftMessage& draft);
    // The body of a new draft ("POST /me/messages"): subject, body,
    // recipients and Message-ID; attachments are added to it one by one.
    static Json buildNewDraft(const DraftMessage& draft);
    // {"@odata.type": "#microsoft.graph.fileAttachment", "name", "contentBytes"}
    static Json fileAttachment(const DraftAttachmentData& attachment);
};

}  // namespace fenro
