/*
 * Converts Graph's message and attachment JSON into mail records, and drafts into the JSON that
 * Graph takes. Reading is lenient about members that are missing or null, which become none, empty
 * or a default, while ids are required. Writing shares subjectAndBody() between new drafts and
 * updates, which differ in how they treat empty recipient lists. Nothing is kept between calls.
 */
#include "mail/graph/graph_codec.h"

#include "parsers/json_fields.h"

namespace fenro {

namespace {

using Json = GraphCodec::Json;

// Lives as long as the program because optionalObject() returns a reference to it.
const Json emptyObject = Json::object();

// Lets nested members be read in a chain without a check at each level: a missing or null object
// acts as an empty one, in which each lookup finds nothing. The result may refer into `object`,
// which therefore has to outlive it.
const Json& optionalObject(const Json& object, const char* key)
{
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? emptyObject : json::requiredObject(object, key);
}

QString addressOf(const Json& recipient)
{
    const Json& emailAddress = optionalObject(recipient, "emailAddress");
    // Trimmed and lower-cased so that different spellings of an address compare equal.
    return json::optionalText(emailAddress, "address").value_or(QString()).trimmed().toLower();
}

std::vector<QString> addressesOf(const Json& message, const char* key)
{
    std::vector<QString> addresses;
    const auto list = message.find(key);
    if (list == message.end() || list->is_null())
        return addresses;
    for (const Json& recipient : json::requiredList(message, key)) {
        QString address = addressOf(recipient);
        // A recipient without an address is dropped, so the result can be shorter than Graph's
        // list.
        if (!address.isEmpty())
            addresses.push_back(std::move(address));
    }
    return addresses;
}

std::optional<QDateTime> timestamp(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    // The offset in the text is honoured first: 10:00 marked "Z" becomes 12:00 on a machine two
    // hours ahead of UTC.
    return parsed.toLocalTime();
}

Json recipients(const std::vector<QString>& addresses)
{
    Json list = Json::array();
    for (const QString& address : addresses)
        list.push_back(Json{{"emailAddress", {{"address", json::text(address)}}}});
    return list;
}

Json bodyOf(const DraftMessage& draft)
{
    // Graph's body holds one content type, so HTML wins and the plain text is then not sent.
    if (draft.html)
        return Json{{"contentType", "HTML"}, {"content", json::text(*draft.html)}};
    return Json{{"contentType", "Text"}, {"content", json::text(draft.text)}};
}

// "subject" when the draft has one, "body", and "internetMessageId" when it
// has one.
Json subjectAndBody(const DraftMessage& draft)
{
    Json message = Json::object();
    // Left out rather than sent empty: in an update, a member that is not named keeps the value
    // the server gave the draft.
    if (draft.subject)
        message["subject"] = json::text(*draft.subject);
    message["body"] = bodyOf(draft);
    if (draft.rfcMessageId)
        message["internetMessageId"] = json::text(*draft.rfcMessageId);
    return message;
}

// None keeps "not told" apart from false, which matters for the read state.
std::optional<bool> optionalBool(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    return found->get<bool>();
}

std::optional<bool> isFlagged(const Json& message)
{
    const auto status = json::optionalText(optionalObject(message, "flag"), "flagStatus");
    if (!status)
        return std::nullopt;
    // Any other status, such as "complete", counts as not flagged.
    return *status == QLatin1String("flagged");
}

}  // namespace

GraphMessageData GraphCodec::parseMessage(const Json& message)
{
    const Json& sender = optionalObject(optionalObject(message, "from"), "emailAddress");
    const Json& body = optionalObject(message, "body");
    // Lower-cased because the type may be spelt "HTML" or "html". The content then fills one of
    // textContent and htmlContent, or neither when the type is something else.
    const QString contentType = json::optionalText(body, "contentType").value_or(QString()).toLower();
    const auto content = json::optionalText(body, "content");
    return GraphMessageData{
        .id = json::requiredText(message, "id"),
        .fromAddress = json::optionalText(sender, "address").value_or(QString()).trimmed().toLower(),
        .fromName = json::optionalText(sender, "name"),
        .subject = json::optionalText(message, "subject"),
        .bodyPreview = json::optionalText(message, "bodyPreview"),
        .receivedDateTime = timestamp(json::optionalText(message, "receivedDateTime")),
        .textContent = contentType == QLatin1String("text") ? content : std::nullopt,
        .htmlContent = contentType == QLatin1String("html") ? content : std::nullopt,
        .to = addressesOf(message, "toRecipients"),
        .cc = addressesOf(message, "ccRecipients"),
        .internetMessageId = json::optionalText(message, "internetMessageId"),
        .hasAttachments = optionalBool(message, "hasAttachments").value_or(false),
        .conversationId = json::optionalText(message, "conversationId"),
        .isRead = optionalBool(message, "isRead"),
        .isFlagged = isFlagged(message),
        .parentFolderId = json::optionalText(message, "parentFolderId"),
    };
}

std::vector<MailAttachment> GraphCodec::mapAttachments(const std::vector<Json>& attachments)
{
    std::vector<MailAttachment> mapped;
    for (const Json& attachment : attachments) {
        mapped.push_back(MailAttachment{
            .id = json::requiredText(attachment, "id"),
            .filename = json::optionalText(attachment, "name").value_or(QStringLiteral("attachment")),
            .mimeType = json::optionalText(attachment, "contentType"),
            .size = json::truncatedInteger(json::optionalNumber(attachment, "size").value_or(0)),
        });
    }
    return mapped;
}

Json GraphCodec::buildDraftUpdate(const DraftMessage& draft)
{
    Json update = subjectAndBody(draft);
    // All three lists are written even when empty. The server has filled in recipients of its own
    // for an answer draft, and an empty list clears them: without it, someone taken off the copy
    // line of a reply to all would still receive it.
    update["toRecipients"] = recipients(draft.to);
    update["ccRecipients"] = recipients(draft.cc);
    update["bccRecipients"] = recipients(draft.bcc);
    return update;
}

Json GraphCodec::buildNewDraft(const DraftMessage& draft)
{
    Json message = subjectAndBody(draft);
    message["toRecipients"] = recipients(draft.to);
    // A new draft has no earlier recipients to clear, so empty copy lists are simply left out.
    if (!draft.cc.empty())
        message["ccRecipients"] = recipients(draft.cc);
    if (!draft.bcc.empty())
        message["bccRecipients"] = recipients(draft.bcc);
    return message;
}

Json GraphCodec::fileAttachment(const DraftAttachmentData& attachment)
{
    // The type has to be named because Graph has several kinds of attachment. Base64 makes the
    // content a third larger: 3000 bytes become 4000 characters.
    return Json{{"@odata.type", "#microsoft.graph.fileAttachment"},
                {"name", json::text(attachment.name)},
                {"contentBytes", attachment.bytes.toBase64().toStdString()}};
}

}  // namespace fenro
