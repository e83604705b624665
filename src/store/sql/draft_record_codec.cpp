/*
 * Packs part of a LocalDraft into one JSON object string and unpacks it again. Both directions
 * must agree on key names and value shapes, since decoding quietly replaces a value of the wrong
 * type with a default. The small helpers hold that tolerance, so only text that is not a JSON
 * object at all makes decoding fail.
 */
#include "store/sql/draft_record_codec.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace fenro::draftRecordCodec {
namespace {

using Json = nlohmann::ordered_json;

// An absent text becomes an explicit null, which optionalText reads back as nullopt, just as it
// does a missing key.
Json textOrNull(const std::optional<QString>& text)
{
    return text ? Json(text->toStdString()) : Json(nullptr);
}

Json textList(const std::vector<QString>& texts)
{
    // Starting from an array makes an empty list encode as [] rather than null.
    Json list = Json::array();
    for (const QString& text : texts)
        list.push_back(text.toStdString());
    return list;
}

std::optional<QString> optionalText(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

// Absent text and text that does not parse both end as an invalid QDateTime, so one validity check
// turns either into nullopt.
std::optional<QDateTime> optionalTime(const Json& object, const char* key)
{
    const auto text = optionalText(object, key);
    const QDateTime parsed = text ? QDateTime::fromString(*text, Qt::ISODateWithMs) : QDateTime();
    return parsed.isValid() ? std::optional<QDateTime>(parsed) : std::nullopt;
}

std::vector<QString> texts(const Json& object, const char* key)
{
    std::vector<QString> list;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_array())
        return list;
    // Items that are not strings are skipped singly: ["a", 5, "b"] gives a and b.
    for (const Json& item : *found) {
        if (item.is_string())
            list.push_back(QString::fromStdString(item.get<std::string>()));
    }
    return list;
}

}  // namespace

QString encodeExtras(const LocalDraft& draft)
{
    Json object = Json::object();
    object["to"] = textList(draft.to);
    object["cc"] = textList(draft.cc);
    object["bcc"] = textList(draft.bcc);
    // Unset times are left out instead of written as null; both read back as nullopt.
    if (draft.sendAfter)
        object["sendAfter"] = draft.sendAfter->toString(Qt::ISODateWithMs).toStdString();
    object["status"] = draft.status.toStdString();
    object["kind"] = enumName(draftKindNames, draft.kind).toStdString();
    object["threadRemoteId"] = textOrNull(draft.threadRemoteId);
    object["rfcInReplyTo"] = textOrNull(draft.rfcInReplyTo);
    object["rfcReferences"] = textList(draft.rfcReferences);
    object["includeSignature"] = draft.includeSignature;
    object["attachmentPaths"] = textList(draft.attachmentPaths);
    object["forwardOf"] = textOrNull(draft.forwardOf);
    if (draft.sendingMessageId)
        object["sendingMessageId"] = draft.sendingMessageId->toStdString();
    if (draft.sendFailure)
        object["sendFailure"] = draft.sendFailure->toStdString();
    // Zero needs no key because decoding takes a missing count as 0.
    if (draft.failedSends > 0)
        object["failedSends"] = draft.failedSends;
    if (draft.retryAt)
        object["retryAt"] = draft.retryAt->toString(Qt::ISODateWithMs).toStdString();
    return QString::fromStdString(object.dump());
}

void decodeExtras(const QString& json, LocalDraft& draft)
{
    // With exceptions turned off, malformed text yields a discarded value, which is not an object
    // and so meets the same check as valid JSON such as [].
    const Json object = Json::parse(json.toStdString(), nullptr, false);
    // This throws before any field is assigned, leaving the draft untouched. The message uses
    // draft.id, so the caller fills that in first.
    if (!object.is_object())
        throw std::runtime_error("The stored draft " + draft.id.toStdString() + " has no valid recipient data.");
    draft.to = texts(object, "to");
    draft.cc = texts(object, "cc");
    draft.bcc = texts(object, "bcc");
    draft.sendAfter = optionalTime(object, "sendAfter");
    draft.status = optionalText(object, "status").value_or(vocabulary::draftStatus::draft);
    // Both a missing kind and a name the lookup does not know end as fresh.
    draft.kind = enumFromName(draftKindNames, optionalText(object, "kind").value_or(QString())).value_or(DraftKind::fresh);
    draft.threadRemoteId = optionalText(object, "threadRemoteId");
    draft.rfcInReplyTo = optionalText(object, "rfcInReplyTo");
    draft.rfcReferences = texts(object, "rfcReferences");
    const auto includeSignature = object.find("includeSignature");
    // Only a stored false turns the signature off; a missing or non-boolean value means true.
    draft.includeSignature = includeSignature == object.end() || !includeSignature->is_boolean()
        || includeSignature->get<bool>();
    draft.attachmentPaths = texts(object, "attachmentPaths");
    draft.forwardOf = optionalText(object, "forwardOf");
    draft.sendingMessageId = optionalText(object, "sendingMessageId");
    draft.sendFailure = optionalText(object, "sendFailure");
    const auto failedSends = object.find("failedSends");
    // A count stored as 2.0 or "2" is not a JSON integer and reads as 0.
    draft.failedSends = failedSends != object.end() && failedSends->is_number_integer() ? failedSends->get<int>() : 0;
    draft.retryAt = optionalTime(object, "retryAt");
}

}  // namespace fenro::draftRecordCodec
