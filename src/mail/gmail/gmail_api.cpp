/*
 * Turns each mailbox operation into a BearerJsonClient request and reads the JSON answer into
 * plain values. Most calls go through ensured(), which spends quota by way of sendSpending() and
 * raises GmailApiException for a failed status; listHistory() uses sendSpending() directly because
 * it has to see the status first. Batches and uploads send a ready-made payload to a full URL, so
 * they repeat the same order themselves: spend, send, settle. All requests draw on the one quota_
 * window, so concurrent operations share a single allowance.
 */
#include "mail/gmail/gmail_api.h"

#include "mail/gmail/gmail_batch.h"
#include "mail/gmail/gmail_upload.h"
#include "parsers/json_fields.h"
#include "mail/provider/provider_errors.h"

namespace fenro {

namespace {

constexpr int historyExpiredStatus = 404;
// Page sizes are kept as text because they go straight into query parameters.
const QString listingPageSize = QStringLiteral("100");
const QString historyPageSize = QStringLiteral("500");
// Each entry becomes a historyTypes parameter of its own. A kind of change missing here would also
// be missing from the pages of listHistory().
const char* const historyTypes[] = {"messageAdded", "messageDeleted", "labelAdded", "labelRemoved"};

constexpr BatchLimits batchLimits{.callsPerBatch = 50, .batchesInFlight = 1};

// Quota units per method (developers.google.com/gmail/api/reference/quota).
namespace cost {
constexpr int getProfile = 1;
constexpr int historyList = 2;
constexpr int messagesList = 5;
// With the default 15,000 units a minute, 3,000 message fetches at 5 units fill the window, and so
// do 150 sends at 100.
constexpr int messagesGet = 5;
constexpr int attachmentsGet = 5;
constexpr int messagesModify = 5;
constexpr int messagesTrash = 5;
constexpr int messagesUntrash = 5;
constexpr int messagesSend = 100;
}  // namespace cost

const QString failedRequest = QStringLiteral("Gmail request failed");

QString messagePath(const QString& id)
{
    return QStringLiteral("/messages/") + pathSegment(id);
}

// Without a token the parameter is left out, which asks for the first page.
void addPageToken(BearerJsonClient::Query& query, const std::optional<QString>& pageToken)
{
    if (pageToken)
        query.emplace_back(QStringLiteral("pageToken"), *pageToken);
}

// Shared by the single and the batched fetch, so both ask for the same format. It must stay
// without a body, since a batch writes nothing of a call but its request line.
BearerJsonClient::Request fullMessageRequest(const QString& id)
{
    return {.path = messagePath(id), .query = {{QStringLiteral("format"), QStringLiteral("full")}}};
}

// Starting from array() keeps an empty list an empty JSON array; a default-constructed value would
// stay null.
nlohmann::ordered_json labelList(const std::vector<QString>& labels)
{
    auto list = nlohmann::ordered_json::array();
    for (const QString& label : labels)
        list.push_back(json::text(label));
    return list;
}

}  // namespace

// The batch and upload endpoints lie outside the client's base URL, so they are kept as full URLs.
// The other paths start with a slash and are relative to that base.
GmailApi::GmailApi(QString serviceUrl, BearerJsonClient::TokenSource tokenSource, GmailLimits limits)
    : batchUrl_(serviceUrl + QStringLiteral("/batch/gmail/v1"))
    , uploadUrl_(serviceUrl + QStringLiteral("/upload/gmail/v1/users/me"))
    , client_(serviceUrl + QStringLiteral("/gmail/v1/users/me"), std::move(tokenSource))
    , quota_(limits.quotaUnits, limits.quotaWindow)
{
}

// Waits until the units fit, sends, and settles the ticket once the answer is in. The answer is
// returned whatever its status, which leaves the check to the caller.
QCoro::Task<BearerJsonClient::Response> GmailApi::sendSpending(BearerJsonClient::Request request, int cost)
{
    const UsageWindow::Ticket ticket = co_await quota_.spend(cost);
    auto response = co_await client_.send(std::move(request));
    quota_.settle(ticket);
    co_return response;
}

QCoro::Task<GmailApi::Json> GmailApi::ensured(BearerJsonClient::Request request, int cost)
{
    const auto response = co_await sendSpending(std::move(request), cost);
    co_return successBody<GmailApiException>(response, failedRequest);
}

// The answer's JSON is dropped: callers learn that the change succeeded from the absence of an
// exception.
QCoro::Task<> GmailApi::post(QString path, std::optional<Json> body, int cost)
{
    BearerJsonClient::Request request{.method = "POST", .path = std::move(path), .body = std::move(body)};
    co_await ensured(std::move(request), cost);
}

// Not a coroutine itself: the request moves into ensured(), whose frame keeps it alive, so nothing
// local has to outlive the return. The other methods that return a task directly work the same
// way.
QCoro::Task<GmailApi::Json> GmailApi::getProfile()
{
    return ensured({.path = QStringLiteral("/profile")}, cost::getProfile);
}

QCoro::Task<GmailIdPage> GmailApi::listMessageIds(std::optional<QString> label, std::optional<QString> pageToken)
{
    BearerJsonClient::Request request{.path = QStringLiteral("/messages"),
                                      .query = {{QStringLiteral("maxResults"), listingPageSize}}};
    // Gmail leaves Spam and Trash out of a listing unless includeSpamTrash is set, so a label's
    // listing would otherwise miss the messages that carry it there.
    if (label) {
        request.query.emplace_back(QStringLiteral("labelIds"), *label);
        request.query.emplace_back(QStringLiteral("includeSpamTrash"), QStringLiteral("true"));
    }
    addPageToken(request.query, pageToken);
    const Json page = co_await ensured(std::move(request), cost::messagesList);
    GmailIdPage ids{.nextPageToken = json::optionalText(page, "nextPageToken")};
    const auto messages = page.find("messages");
    // A page without a "messages" array gives no ids rather than an error. Whether the listing
    // goes on depends on nextPageToken, not on how many ids came back.
    if (messages != page.end() && messages->is_array()) {
        for (const Json& entry : *messages)
            ids.ids.push_back(json::requiredText(entry, "id"));
    }
    co_return ids;
}

QCoro::Task<GmailApi::Json> GmailApi::getMessageFull(QString id)
{
    return ensured(fullMessageRequest(id), cost::messagesGet);
}

QCoro::Task<std::vector<std::optional<GmailApi::Json>>> GmailApi::getMessagesFull(std::vector<QString> ids)
{
    std::vector<BearerJsonClient::Request> calls;
    for (const QString& id : ids)
        calls.push_back(fullMessageRequest(id));
    // The callback holds `this`, so the GmailApi must outlive the running task.
    BatchSend send = [this](std::vector<BearerJsonClient::Request> batch) { return sendBatch(std::move(batch)); };
    const auto responses = co_await sendInBatches(std::move(calls), batchLimits, std::move(send));
    // Here each call's own answer is judged; sendBatch() has checked just the status of the
    // request that carried them.
    co_return bodiesUnlessGone<GmailApiException>(responses, failedRequest);
}

QCoro::Task<std::vector<BatchCallAnswer>> GmailApi::sendBatch(std::vector<BearerJsonClient::Request> calls)
{
    BearerJsonClient::Payload payload = gmailBatch::requestOf(client_, calls);
    BearerJsonClient::Request request{.method = "POST", .path = batchUrl_};
    // The charge assumes that each call fetches a message, as getMessagesFull() builds them: a
    // batch of 50 waits for 250 units at once. Calls of another method would need their own sum.
    const UsageWindow::Ticket ticket = co_await quota_.spend(cost::messagesGet * int(calls.size()));
    const auto response = co_await client_.sendPayload(std::move(request), std::move(payload));
    quota_.settle(ticket);
    // This is the status of the batch as a whole. Single calls can fail inside a successful batch;
    // their statuses travel on in the answers.
    if (response.status < 200 || response.status > 299)
        throw GmailApiException(response.status,
                                errorMessageOf(BearerJsonClient::decoded(response.status, response.body).body, failedRequest));
    co_return gmailBatch::answersOf(response, calls.size());
}

// `attachmentId` is the id that GmailCodec::parseAttachments() finds in the full message. The
// content arrives as base64url text inside the JSON.
QCoro::Task<GmailApi::Json> GmailApi::getAttachment(QString id, QString attachmentId)
{
    return ensured({.path = messagePath(id) + QStringLiteral("/attachments/") + pathSegment(attachmentId)},
                   cost::attachmentsGet);
}

QCoro::Task<GmailHistoryPage> GmailApi::listHistory(QString startHistoryId, std::optional<QString> pageToken)
{
    // `startHistoryId` is copied into the query, not moved, because it is needed again as the
    // fallback below.
    BearerJsonClient::Request request{.path = QStringLiteral("/history"),
                                      .query = {{QStringLiteral("startHistoryId"), startHistoryId},
                                                {QStringLiteral("maxResults"), historyPageSize}}};
    for (const char* type : historyTypes)
        request.query.emplace_back(QStringLiteral("historyTypes"), QString::fromLatin1(type));
    addPageToken(request.query, pageToken);
    const auto response = co_await sendSpending(std::move(request), cost::historyList);
    // Must come before successBody(), which would report the expired history as an ordinary
    // GmailApiException and hide that the caller has to start over from another point.
    if (response.status == historyExpiredStatus)
        throw GmailHistoryExpired();
    const Json page = successBody<GmailApiException>(response, failedRequest);
    // A page that names no history id keeps the starting one, so a caller that stores the result
    // does not lose its place: starting from "500", it gets "500" back.
    GmailHistoryPage history{.historyId = json::optionalText(page, "historyId").value_or(startHistoryId),
                             .nextPageToken = json::optionalText(page, "nextPageToken")};
    const auto records = page.find("history");
    // The records are handed on as raw JSON. A page without a "history" array means no changes.
    if (records != page.end() && records->is_array())
        history.history.assign(records->begin(), records->end());
    co_return history;
}

QCoro::Task<> GmailApi::modifyLabels(QString id, std::vector<QString> add, std::vector<QString> remove)
{
    // An empty list is left out of the body. Adding STARRED and removing nothing sends
    // {"addLabelIds":["STARRED"]}.
    Json body = Json::object();
    if (!add.empty())
        body["addLabelIds"] = labelList(add);
    if (!remove.empty())
        body["removeLabelIds"] = labelList(remove);
    return post(messagePath(id) + QStringLiteral("/modify"), std::move(body), cost::messagesModify);
}

QCoro::Task<> GmailApi::trash(QString id)
{
    return post(messagePath(id) + QStringLiteral("/trash"), std::nullopt, cost::messagesTrash);
}

QCoro::Task<> GmailApi::untrash(QString id)
{
    return post(messagePath(id) + QStringLiteral("/untrash"), std::nullopt, cost::messagesUntrash);
}

QCoro::Task<> GmailApi::sendMessage(QByteArray message, std::optional<QString> threadId)
{
    // Without a thread the metadata stays an empty object, and it still goes out as the first
    // argument of the multipart payload.
    Json metadata = Json::object();
    if (threadId)
        metadata["threadId"] = json::text(*threadId);
    BearerJsonClient::Request request{.method = "POST",
                                      .path = uploadUrl_ + QStringLiteral("/messages/send"),
                                      .query = {{QStringLiteral("uploadType"), QStringLiteral("multipart")}}};
    BearerJsonClient::Payload payload = gmailUpload::multipartOf(metadata, message);
    // One send costs as much as 20 message fetches, so it can wait for earlier requests to leave
    // the window.
    const UsageWindow::Ticket ticket = co_await quota_.spend(cost::messagesSend);
    const auto response = co_await client_.sendPayload(std::move(request), std::move(payload));
    quota_.settle(ticket);
    // sendPayload() gives a raw answer, so it is decoded before the check. The returned body is
    // ignored; the call is there for the exception it raises on failure.
    successBody<GmailApiException>(BearerJsonClient::decoded(response.status, response.body), failedRequest);
}

// A single id settles the question, so the page size is 1 and the array itself is tested for an
// entry.
QCoro::Task<bool> GmailApi::anyMessageMatches(QString query)
{
    BearerJsonClient::Request request{.path = QStringLiteral("/messages"),
                                      .query = {{QStringLiteral("q"), query},
                                                {QStringLiteral("maxResults"), QStringLiteral("1")},
                                                {QStringLiteral("includeSpamTrash"), QStringLiteral("true")}}};
    const Json page = co_await ensured(std::move(request), cost::messagesList);
    const auto messages = page.find("messages");
    co_return messages != page.end() && messages->is_array() && !messages->empty();
}

// `limit` goes out as the page size and one page is read; its nextPageToken is not followed.
QCoro::Task<std::vector<QString>> GmailApi::messagesMatching(QString query, int limit)
{
    BearerJsonClient::Request request{.path = QStringLiteral("/messages"),
                                      .query = {{QStringLiteral("q"), query},
                                                {QStringLiteral("maxResults"), QString::number(limit)},
                                                {QStringLiteral("includeSpamTrash"), QStringLiteral("true")}}};
    const Json page = co_await ensured(std::move(request), cost::messagesList);
    std::vector<QString> ids;
    const auto messages = page.find("messages");
    if (messages != page.end() && messages->is_array()) {
        for (const Json& entry : *messages)
            ids.push_back(json::requiredText(entry, "id"));
    }
    co_return ids;
}

QCoro::Task<std::vector<QString>> GmailApi::headerValues(QString id, QString name)
{
    BearerJsonClient::Request request{.path = messagePath(id),
                                      .query = {{QStringLiteral("format"), QStringLiteral("metadata")},
                                                {QStringLiteral("metadataHeaders"), name}}};
    const Json message = co_await ensured(std::move(request), cost::messagesGet);
    std::vector<QString> values;
    const auto payload = message.find("payload");
    // A message without headers gives an empty list, the same result as one that lacks the header
    // asked for.
    if (payload == message.end() || !payload->is_object() || !payload->contains("headers"))
        co_return values;
    for (const Json& header : payload->at("headers")) {
        // Mail header names ignore case, so "Received" also finds "received". A repeated header
        // adds one value per occurrence, in message order, and a match without a value adds an
        // empty string.
        if (json::optionalText(header, "name").value_or(QString()).compare(name, Qt::CaseInsensitive) == 0)
            values.push_back(json::optionalText(header, "value").value_or(QString()));
    }
    co_return values;
}

}  // namespace fenro
