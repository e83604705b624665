/*
 * Writes the calls of one batch as JSON and sorts the combined answer back into their order.
 * requestOf() uses each call's index as its id, and answersOf() reads that id to find the slot of
 * each response. An answer that cannot be matched is refused as a whole.
 */
#include "mail/graph/graph_batch.h"

#include "net/retry_policy.h"
#include "parsers/format_exception.h"
#include "parsers/json_fields.h"

#include <optional>

namespace fenro::graphBatch {

namespace {

using Json = BearerJsonClient::Json;

[[noreturn]] void unreadable()
{
    throw FormatException(QStringLiteral("Graph's batch answer could not be read."));
}

std::optional<int> retryAfterOf(const Json& response)
{
    const auto headers = response.find("headers");
    if (headers == response.end() || !headers->is_object())
        return std::nullopt;
    // Searched by hand because JSON keys are case-sensitive and header names are not:
    // "retry-after" has to match too.
    for (const auto& [name, value] : headers->items()) {
        if (QByteArray::fromStdString(name).compare("Retry-After", Qt::CaseInsensitive) == 0 && value.is_string())
            return retryAfterSeconds(QByteArray::fromStdString(value.get<std::string>()));
    }
    return std::nullopt;
}

BearerJsonClient::Response responseOf(const Json& entry)
{
    // Without a status, success and failure could not be told apart, so the entry is refused.
    const auto status = json::optionalNumber(entry, "status");
    if (!status)
        unreadable();
    BearerJsonClient::Response response{.status = int(*status)};
    const auto body = entry.find("body");
    if (body != entry.end() && !body->is_null())
        response.body = *body;
    return response;
}

}  // namespace

Json requestOf(const std::vector<Call>& calls)
{
    Json requests = Json::array();
    for (std::size_t index = 0; index < calls.size(); ++index) {
        Json headers = Json::object();
        // Headers become members of an object, so of two with the same name the later one stays.
        for (const auto& [name, value] : calls[index].headers)
            headers[name.toStdString()] = value.toStdString();
        requests.push_back(Json{{"id", std::to_string(index)},
                                {"method", calls[index].method.toStdString()},
                                {"url", json::text(calls[index].url)},
                                {"headers", std::move(headers)}});
    }
    return Json{{"requests", std::move(requests)}};
}

std::vector<BatchCallAnswer> answersOf(const Json& body, std::size_t callCount)
{
    // A slot still empty after the loop marks a call that got no response.
    std::vector<std::optional<BatchCallAnswer>> answers(callCount);
    const auto responses = body.find("responses");
    if (responses == body.end() || !responses->is_array())
        unreadable();
    for (const Json& entry : *responses) {
        const QString id = json::optionalText(entry, "id").value_or(QString());
        bool ok = false;
        const std::size_t index = id.toULongLong(&ok);
        // A missing id reads as empty text and fails to parse; with three calls, "2" is the last
        // valid id and "3" is refused. The check has to precede the write into the slots.
        if (!ok || index >= callCount)
            unreadable();
        answers[index] = BatchCallAnswer{.response = responseOf(entry), .retryAfter = retryAfterOf(entry)};
    }
    return everyCallAnswered(std::move(answers));
}

}  // namespace fenro::graphBatch
