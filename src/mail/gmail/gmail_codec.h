#pragma once

#include "mail/provider/draft_message.h"
#include "store/records/stored_message.h"
#include "parsers/mail_message.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>
#include <utility>
#include <vector>

namespace fenro {

struct GmailMessageMeta {
    QString id{};
    QString fromAddress{};
    std::optional<QString> fromName{};
    std::optional<QString> subject{};
    std::optional<QDateTime> date{};

    bool operator==(const GmailMessageMeta&) const = default;
};

struct GmailBody {
    std::optional<QString> plainText{};
    std::optional<QString> html{};

    bool operator==(const GmailBody&) const = default;
};

struct GmailThreading {
    std::optional<QString> rfcMessageId{};
    std::vector<QString> rfcReferences{};
    std::vector<QString> to{};
    std::vector<QString> cc{};

    bool operator==(const GmailThreading&) const = default;
};

// Pure conversions between Gmail's message resource (fetched with
// format=full) and the mail records, and the raw RFC 5322 message that Gmail
// sends. A message without "id", or whose "internalDate" is not an integer,
// raises FormatException.
class GmailCodec {
public:
    using Json = nlohmann::ordered_json;

    static GmailMessageMeta parseMetadata(const Json& message);
    static GmailBody parseBody(const Json& message);
    static GmailThreading parseThreading(const Json& message);
    static std::vector<MailAttachment> parseAttachments(const Json& message);
    static std::optional<MailingListHeaders> parseMailingList(const Json& message);
    // The local state a message's "labelIds" stand for: TRASH, else INBOX,
    // else SENT, else ARCHIVE; read unless UNREAD; starred with STARRED.
    // Drafts and Spam have no local place: none for them.
    static std::optional<ServerMessageState> stateOfLabels(const Json& message);

    // Header name, lower-cased, to value; a later header replaces an earlier one.
    static QHash<QString, QString> headerMap(const Json& message);
    // (address, display name) of a From header.
    static std::pair<QString, std::optional<QString>> parseFromHeader(const QString& header);
    static std::vector<QString> parseAddressList(const QString& header);
    // Gmail's base64url, missing padding restored.
    static QByteArray decodeBase64Url(const QString& data);
};

}  // namespace fenro
