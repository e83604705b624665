/*
 * Reads Gmail's message JSON into the program's mail records. Read state, star and folder come
 * from the labels; sender, threading and mailing list data come from the headers; texts and
 * attachments come from the tree of MIME parts. headerMap() lowercases header names, so lookups
 * through headerValue() must use lowercase too. walkPayload() visits the parts in document order,
 * which decides which text counts as the body. Absent optional fields become empty values, and no
 * call depends on an earlier one.
 */
#include "mail/gmail/gmail_codec.h"

#include "parsers/format_exception.h"
#include "parsers/json_fields.h"
#include "store/records/mail_vocabulary.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>

namespace fenro {

namespace {

using Json = GmailCodec::Json;

std::optional<QString> headerValue(const QHash<QString, QString>& headers, const char* name)
{
    const auto found = headers.constFind(QLatin1String(name));
    if (found == headers.constEnd())
        return std::nullopt;
    return *found;
}

// Visits `part` before its children, and the children in order.
void walkParts(const Json& part, const std::function<void(const Json&)>& visit)
{
    // A part that is not an object is skipped together with whatever lies below it.
    if (!part.is_object())
        return;
    visit(part);
    const auto children = part.find("parts");
    if (children == part.end() || !children->is_array())
        return;
    for (const Json& child : *children)
        walkParts(child, visit);
}

// The payload is itself the root part, so a simple message without "parts" is still visited once.
void walkPayload(const Json& message, const std::function<void(const Json&)>& visit)
{
    const auto payload = message.find("payload");
    if (payload != message.end())
        walkParts(*payload, visit);
}

// The pointer leads into `part` and is valid as long as that JSON lives; null when there is no
// body object.
const Json* partBody(const Json& part)
{
    const auto body = part.find("body");
    return body != part.end() && body->is_object() ? &*body : nullptr;
}

// The date arrives as text counting milliseconds since 1970: "1000" is one second after the epoch.
// A missing date gives none, while text that is not a number raises FormatException.
std::optional<QDateTime> internalDate(const Json& message)
{
    const auto text = json::optionalText(message, "internalDate");
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 milliseconds = text->toLongLong(&ok);
    if (!ok)
        throw FormatException(QStringLiteral("\"internalDate\" is not a count of milliseconds."));
    return QDateTime::fromMSecsSinceEpoch(milliseconds);
}

std::vector<QString> splitAtWhiteSpace(const QString& text)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    std::vector<QString> pieces;
    // Skipping empty pieces keeps folded headers and leading blanks from producing blank entries;
    // an empty text gives an empty list.
    for (const QString& piece : text.split(whiteSpace, Qt::SkipEmptyParts))
        pieces.push_back(piece);
    return pieces;
}

bool hasLabel(const Json& labels, const char* label)
{
    return std::find(labels.begin(), labels.end(), label) != labels.end();
}

// The order of the tests decides when several labels are present. A message sent to oneself
// carries INBOX and SENT and lands in the inbox; with TRASH as well, it lands in the trash. With
// none of the three it counts as archived.
QString folderOfLabels(const Json& labels)
{
    if (hasLabel(labels, "TRASH"))
        return vocabulary::folder::trash;
    if (hasLabel(labels, "INBOX"))
        return vocabulary::folder::inbox;
    if (hasLabel(labels, "SENT"))
        return vocabulary::folder::sent;
    return vocabulary::folder::archive;
}

}  // namespace

// Gives none for spam and drafts, whatever other labels they carry.
std::optional<ServerMessageState> GmailCodec::stateOfLabels(const Json& message)
{
    const auto found = message.find("labelIds");
    // A message without a label list is treated as having no labels, which makes it read,
    // unstarred and archived.
    const Json labels = found != message.end() && found->is_array() ? *found : Json::array();
    if (hasLabel(labels, "SPAM") || hasLabel(labels, "DRAFT"))
        return std::nullopt;
    return ServerMessageState{
        .isRead = !hasLabel(labels, "UNREAD"),
        .isStarred = hasLabel(labels, "STARRED"),
        .folder = folderOfLabels(labels),
    };
}

QHash<QString, QString> GmailCodec::headerMap(const Json& message)
{
    QHash<QString, QString> headers;
    const auto payload = message.find("payload");
    if (payload == message.end() || !payload->is_object())
        return headers;
    const auto list = payload->find("headers");
    if (list == payload->end() || !list->is_array())
        return headers;
    // insert() replaces an earlier entry, so the last value of a repeated header stays.
    // GmailApi::headerValues() is the way to get all of them.
    for (const Json& header : *list)
        headers.insert(json::requiredText(header, "name").toLower(), json::optionalText(header, "value").value_or(QString()));
    return headers;
}

std::pair<QString, std::optional<QString>> GmailCodec::parseFromHeader(const QString& header)
{
    // Matches an optionally quoted name before a bracketed address: "Desk" <A@B> gives a@b and
    // Desk, and <A@B> gives a@b without a name. A bare address does not match and is taken whole,
    // trimmed and lowercased.
    static const QRegularExpression named(QStringLiteral("^\\s*\"?([^\"<]*)\"?\\s*<([^>]+)>\\s*$"));
    const auto match = named.match(header);
    if (!match.hasMatch())
        return {header.trimmed().toLower(), std::nullopt};
    const QString name = match.captured(1).trimmed();
    return {match.captured(2).trimmed().toLower(), name.isEmpty() ? std::nullopt : std::optional(name)};
}

std::vector<QString> GmailCodec::parseAddressList(const QString& header)
{
    static const QRegularExpression bracketed(QStringLiteral("<([^>]+)>"));
    std::vector<QString> addresses;
    // A comma inside a quoted name also splits, but the test for "@" drops the leftover: "Doe, Jo"
    // <J@B> becomes two pieces, of which the first has no "@" and the second gives j@b.
    for (const QString& piece : header.split(QLatin1Char(','))) {
        const auto match = bracketed.match(piece);
        const QString address = (match.hasMatch() ? match.captured(1) : piece).trimmed().toLower();
        if (address.contains(QLatin1Char('@')))
            addresses.push_back(address);
    }
    return addresses;
}

QByteArray GmailCodec::decodeBase64Url(const QString& data)
{
    // The URL alphabet has "-" and "_" in place of "+" and "/". Characters outside it are skipped,
    // not reported.
    return QByteArray::fromBase64(data.toLatin1(), QByteArray::Base64UrlEncoding);
}

GmailMessageMeta GmailCodec::parseMetadata(const Json& message)
{
    const auto headers = headerMap(message);
    // A message without a From header gives an empty address and no name.
    const auto [address, name] = parseFromHeader(headerValue(headers, "from").value_or(QString()));
    return GmailMessageMeta{
        .id = json::requiredText(message, "id"),
        .fromAddress = address,
        .fromName = name,
        .subject = headerValue(headers, "subject"),
        .date = internalDate(message),
    };
}

GmailBody GmailCodec::parseBody(const Json& message)
{
    GmailBody body;
    walkPayload(message, [&body](const Json& part) {
        const Json* content = partBody(part);
        const auto data = content ? json::optionalText(*content, "data") : std::nullopt;
        // Containers and parts whose content must be fetched separately carry no inline data and
        // are passed over.
        if (!data)
            return;
        const QString text = QString::fromUtf8(decodeBase64Url(*data));
        const QString mimeType = json::optionalText(part, "mimeType").value_or(QString());
        // The first part of each type wins, so a later text part, such as one from a forwarded
        // message, does not replace the body.
        if (mimeType == QLatin1String("text/plain") && !body.plainText)
            body.plainText = text;
        else if (mimeType == QLatin1String("text/html") && !body.html)
            body.html = text;
    });
    return body;
}

GmailThreading GmailCodec::parseThreading(const Json& message)
{
    const auto headers = headerMap(message);
    const auto messageId = headerValue(headers, "message-id");
    // The message id and the references both keep their angle brackets, so they can be compared
    // directly. References stay in header order.
    return GmailThreading{
        .rfcMessageId = messageId ? std::optional(messageId->trimmed()) : std::nullopt,
        .rfcReferences = splitAtWhiteSpace(headerValue(headers, "references").value_or(QString())),
        .to = parseAddressList(headerValue(headers, "to").value_or(QString())),
        .cc = parseAddressList(headerValue(headers, "cc").value_or(QString())),
    };
}

std::optional<MailingListHeaders> GmailCodec::parseMailingList(const Json& message)
{
    const auto headers = headerMap(message);
    // simplified() also joins values that were folded over several lines.
    const auto header = [&](const char* name) { return headerValue(headers, name).value_or(QString()).simplified(); };
    MailingListHeaders list{.listId = header("list-id"),
                            .unsubscribe = header("list-unsubscribe"),
                            .unsubscribePost = header("list-unsubscribe-post")};
    // The unsubscribe header decides: a message that has just a List-Id gives none.
    if (list.unsubscribe.isEmpty())
        return std::nullopt;
    return list;
}

std::vector<MailAttachment> GmailCodec::parseAttachments(const Json& message)
{
    std::vector<MailAttachment> attachments;
    walkPayload(message, [&attachments](const Json& part) {
        const auto filename = json::optionalText(part, "filename");
        const Json* content = partBody(part);
        const auto attachmentId = content ? json::optionalText(*content, "attachmentId") : std::nullopt;
        // Both a file name and an attachment id are needed. Body texts lack the name, and a named
        // part with inline data alone has no id to fetch it by. Past this test `content` is known
        // not to be null, so reading the size from it is sound.
        if (!filename || filename->isEmpty() || !attachmentId)
            return;
        attachments.push_back(MailAttachment{
            .id = *attachmentId,
            .filename = *filename,
            .mimeType = json::optionalText(part, "mimeType"),
            .size = json::truncatedInteger(json::optionalNumber(*content, "size").value_or(0)),
        });
    });
    return attachments;
}

}  // namespace fenro
