/*
 * Turns mailbox operations into Graph requests and hands back their JSON. Most methods build a
 * request and pass it to ensured(), perform() or valueList(), which wait for the mailbox gate in
 * sendGated() and raise GraphApiException on a failing status. Delta pages take their own way
 * through deltaPage(), where a 410 has a separate meaning. Reads of many messages run through
 * getEach(), which has sendBatch() send the calls in groups. Raw downloads and range uploads enter
 * the gate themselves, as they use other client calls, so single requests and batches all share
 * the places of mailbox_.
 */
#include "mail/graph/graph_api.h"

#include "mail/graph/graph_batch.h"
#include "parsers/json_fields.h"
#include "mail/provider/provider_errors.h"

namespace fenro {

namespace {

constexpr int deltaExpiredStatus = 410;
constexpr BatchLimits batchLimits{.callsPerBatch = 20, .batchesInFlight = 1};

const QString failedRequest = QStringLiteral("Graph request failed");
const QByteArray preferHeader = "Prefer";
const QByteArray immutableIds = R"(IdType="ImmutableId")";
// Delta pages of this many messages rather than the default ten.
const QByteArray deltaPreferences = immutableIds + ", odata.maxpagesize=100";
const QString attachmentFields = QStringLiteral("id,name,contentType,size");
// The id is not listed although every entry is read by it: Graph returns it unselected.
const QString deltaFields = QStringLiteral("isRead,flag,parentFolderId");

QString messagePath(const QString& id)
{
    return QStringLiteral("/me/messages/") + pathSegment(id);
}

// Splits a page by the "@removed" member: an entry that has it leaves just its id, any other is
// kept whole. Entries are appended in page order, and a page without a "value" array adds nothing.
void addDeltaEntries(const nlohmann::ordered_json& page, GraphDeltaPage& pass)
{
    const auto entries = page.find("value");
    if (entries == page.end() || !entries->is_array())
        return;
    for (const auto& entry : *entries) {
        if (entry.contains("@removed"))
            pass.removedIds.push_back(json::requiredText(entry, "id"));
        else
            pass.upserts.push_back(entry);
    }
}

}  // namespace

// Shared by the single and the batched listing, so both select the same fields. The content of the
// attachments is not among them, which keeps the listing small.
BearerJsonClient::Request attachmentListRequest(const QString& id)
{
    return {.path = messagePath(id) + QStringLiteral("/attachments"), .query = {{QStringLiteral("$select"), attachmentFields}}};
}

// versionPath_ is taken fully encoded because sendBatch() compares it with encoded targets. A root
// without a path gives "/v1.0", one ending in "/graph" gives "/graph/v1.0".
GraphApi::GraphApi(QString serviceUrl, BearerJsonClient::TokenSource tokenSource)
    : versionPath_(QUrl(serviceUrl + QStringLiteral("/v1.0")).path(QUrl::FullyEncoded))
    , client_(serviceUrl + QStringLiteral("/v1.0"), std::move(tokenSource), {{preferHeader, immutableIds}})
{
}

QCoro::Task<BearerJsonClient::Response> GraphApi::sendGated(BearerJsonClient::Request request, int places)
{
    // Kept in a named local until the answer is in, so that the places stay taken for the whole
    // request and not just for its start.
    const RequestGate::Pass pass = co_await mailbox_.enter(places);
    co_return co_await client_.send(std::move(request));
}

QCoro::Task<GraphApi::Json> GraphApi::ensured(BearerJsonClient::Request request)
{
    const auto response = co_await sendGated(std::move(request));
    co_return successBody<GraphApiException>(response, failedRequest);
}

QCoro::Task<> GraphApi::perform(const char* method, QString path, std::optional<Json> body)
{
    BearerJsonClient::Request request{.method = method, .path = std::move(path), .body = std::move(body)};
    // The body is dropped, but the answer still has to be awaited: this is where a failing status
    // raises.
    co_await ensured(std::move(request));
}

QCoro::Task<std::vector<GraphApi::Json>> GraphApi::valueList(BearerJsonClient::Request request)
{
    const Json answer = co_await ensured(std::move(request));
    std::vector<Json> values;
    const auto list = answer.find("value");
    // An answer without a "value" array counts as an empty list, not as an error.
    if (list != answer.end() && list->is_array())
        values.assign(list->begin(), list->end());
    co_return values;
}

// Not a coroutine itself: it returns the task of deltaPage(). This works because deltaPage() takes
// the request by value, so the request lives on in that task after this function has returned. The
// other methods that return a task directly depend on the same rule.
QCoro::Task<GraphDeltaPage> GraphApi::startDelta(QString folder)
{
    return deltaPage({.path = QStringLiteral("/me/mailFolders/") + pathSegment(folder) + QStringLiteral("/messages/delta"),
                      .query = {{QStringLiteral("$select"), deltaFields}}});
}

QCoro::Task<GraphDeltaPage> GraphApi::continueDelta(QString link)
{
    // The link already carries its query, so no "$select" is added to it.
    return deltaPage({.path = std::move(link)});
}

QCoro::Task<GraphDeltaPage> GraphApi::deltaPage(BearerJsonClient::Request request)
{
    // Set here rather than by the callers, so that first and continued pages ask for the same page
    // size and kind of id.
    request.headers = {{preferHeader, deltaPreferences}};
    // Copied before the request is moved away, for use when the page names no link.
    const QString link = request.path;
    const auto response = co_await sendGated(std::move(request));
    // Has to come before successBody(), which would report the 410 as an ordinary
    // GraphApiException and hide that the round must start anew.
    if (response.status == deltaExpiredStatus)
        throw GraphDeltaExpired();
    const Json page = successBody<GraphApiException>(response, failedRequest);
    GraphDeltaPage result;
    addDeltaEntries(page, result);
    // A next link means the round goes on. Without one the round is complete, and the delta link
    // becomes the start of the next round; if that is missing too, the path just asked is kept so
    // that nextLink is not left empty.
    if (const auto nextLink = json::optionalText(page, "@odata.nextLink")) {
        result.nextLink = *nextLink;
    } else {
        result.nextLink = json::optionalText(page, "@odata.deltaLink").value_or(link);
        result.complete = true;
    }
    co_return result;
}

QCoro::Task<GraphApi::Json> GraphApi::mailFolder(QString folder)
{
    return ensured({.path = QStringLiteral("/me/mailFolders/") + pathSegment(folder),
                    .query = {{QStringLiteral("$select"), QStringLiteral("id,totalItemCount")}}});
}

QCoro::Task<QString> GraphApi::messageFolderId(QString id)
{
    BearerJsonClient::Request request{.path = messagePath(id), .query = {{QStringLiteral("$select"), QStringLiteral("parentFolderId")}}};
    const Json message = co_await ensured(std::move(request));
    co_return json::requiredText(message, "parentFolderId");
}

QCoro::Task<> GraphApi::deleteMessage(QString id)
{
    // A message that is already gone raises like any other failure; the caller decides whether
    // that matters.
    return perform("DELETE", messagePath(id), std::nullopt);
}

QCoro::Task<GraphApi::Json> GraphApi::getMessage(QString id)
{
    return ensured({.path = messagePath(id)});
}

QCoro::Task<std::vector<std::optional<GraphApi::Json>>> GraphApi::getMessages(std::vector<QString> ids)
{
    // One call for each id, in order. Position is all that ties an answer to its id, so ids must
    // not be skipped, merged or sorted here.
    std::vector<BearerJsonClient::Request> calls;
    for (const QString& id : ids)
        calls.push_back({.path = messagePath(id)});
    return getEach(std::move(calls));
}

QCoro::Task<std::vector<GraphApi::Json>> GraphApi::listAttachments(QString id)
{
    return valueList(attachmentListRequest(id));
}

QCoro::Task<std::vector<std::optional<std::vector<GraphApi::Json>>>> GraphApi::listAttachmentsOfEach(std::vector<QString> ids)
{
    std::vector<BearerJsonClient::Request> calls;
    for (const QString& id : ids)
        calls.push_back(attachmentListRequest(id));
    const auto answers = co_await getEach(std::move(calls));
    std::vector<std::optional<std::vector<Json>>> lists;
    for (const auto& answer : answers) {
        // None means the message is gone, an empty list that it has no attachments. Leaving the
        // entry out instead would shift each later list to the wrong message.
        if (!answer) {
            lists.emplace_back();
            continue;
        }
        // Stricter than valueList(): an answer without the list is refused rather than taken for a
        // message without attachments.
        const Json& values = json::requiredList(*answer, "value");
        lists.emplace_back(std::vector<Json>(values.begin(), values.end()));
    }
    co_return lists;
}

QCoro::Task<std::vector<std::optional<GraphApi::Json>>> GraphApi::getEach(std::vector<BearerJsonClient::Request> calls)
{
    // The callback uses this object, which therefore has to outlive the awaited batches.
    BatchSend send = [this](std::vector<BearerJsonClient::Request> batch) { return sendBatch(std::move(batch)); };
    const auto responses = co_await sendInBatches(std::move(calls), batchLimits, std::move(send));
    // Answers of 200, 404 and 200 give a body, none and a body; another failing status raises for
    // the whole read.
    co_return bodiesUnlessGone<GraphApiException>(responses, failedRequest);
}

QCoro::Task<std::vector<BatchCallAnswer>> GraphApi::sendBatch(std::vector<BearerJsonClient::Request> calls)
{
    std::vector<graphBatch::Call> batch;
    for (const auto& call : calls) {
        QString url = client_.target(call);
        // With "/v1.0" as the version path, "/v1.0/me/messages/A" becomes "/me/messages/A".
        if (url.startsWith(versionPath_))
            url.remove(0, versionPath_.size());
        BearerJsonClient::Headers headers{{preferHeader, immutableIds}};
        // The call's own headers come last, and requestOf() stores them by name, so a "Prefer"
        // header of its own would replace the immutable-id one.
        headers.insert(headers.end(), call.headers.begin(), call.headers.end());
        batch.push_back({.method = call.method, .url = url, .headers = std::move(headers)});
    }
    BearerJsonClient::Request request{.method = "POST", .path = QStringLiteral("/$batch"), .body = graphBatch::requestOf(batch)};
    // Asks for one place per call, not one for the single POST, because the calls inside count
    // against the mailbox limit. A batch of two leaves two of the four places to others.
    const auto response = co_await sendGated(std::move(request), int(calls.size()));
    // Just the status of the POST itself is checked here; the status of each call stays in its
    // answer for getEach() to judge.
    co_return graphBatch::answersOf(successBody<GraphApiException>(response, failedRequest), calls.size());
}

QCoro::Task<GraphApi::Json> GraphApi::getAttachment(QString id, QString attachmentId)
{
    return ensured({.path = messagePath(id) + QStringLiteral("/attachments/") + pathSegment(attachmentId)});
}

QCoro::Task<QByteArray> GraphApi::getAttachmentContent(QString id, QString attachmentId)
{
    BearerJsonClient::Request request{
        .path = messagePath(id) + QStringLiteral("/attachments/") + pathSegment(attachmentId) + QStringLiteral("/$value")};
    const RequestGate::Pass pass = co_await mailbox_.enter(1);
    const auto response = co_await client_.fetch(std::move(request));
    // The body is raw bytes, so the status is checked by hand. It is decoded as JSON only on
    // failure, to find the error message.
    if (response.status < 200 || response.status > 299)
        throw GraphApiException(response.status,
                                errorMessageOf(BearerJsonClient::decoded(response.status, response.body).body, failedRequest));
    co_return response.body;
}

QCoro::Task<std::vector<GraphApi::Json>> GraphApi::listMailFolders()
{
    // Asks for up to 50 folders in one answer, as Graph's default page is smaller.
    return valueList({.path = QStringLiteral("/me/mailFolders"), .query = {{QStringLiteral("$top"), QStringLiteral("50")}}});
}

QCoro::Task<> GraphApi::move(QString id, QString destinationId)
{
    // The destination is passed on as given, so a folder id and a well-known name such as "inbox"
    // both work.
    return perform("POST", messagePath(id) + QStringLiteral("/move"), Json{{"destinationId", json::text(destinationId)}});
}

QCoro::Task<> GraphApi::updateIsRead(QString id, bool isRead)
{
    return perform("PATCH", messagePath(id), Json{{"isRead", isRead}});
}

QCoro::Task<> GraphApi::updateFlag(QString id, bool flagged)
{
    // Graph keeps the flag as a word, not a boolean; GraphCodec reads "flagged" back as true.
    const char* status = flagged ? "flagged" : "notFlagged";
    return perform("PATCH", messagePath(id), Json{{"flag", {{"flagStatus", status}}}});
}

QCoro::Task<QString> GraphApi::createAnswerDraft(QString id, QString action)
{
    // `action` becomes part of the path unchanged, so it has to be one of Graph's action names.
    BearerJsonClient::Request request{.method = "POST", .path = messagePath(id) + QLatin1Char('/') + action};
    const Json draft = co_await ensured(std::move(request));
    co_return json::requiredText(draft, "id");
}

QCoro::Task<> GraphApi::updateDraft(QString draftId, Json patch)
{
    return perform("PATCH", messagePath(draftId), std::move(patch));
}

QCoro::Task<> GraphApi::addDraftAttachment(QString draftId, Json attachment)
{
    return perform("POST", messagePath(draftId) + QStringLiteral("/attachments"), std::move(attachment));
}

QCoro::Task<> GraphApi::sendDraft(QString draftId)
{
    // Sends the draft as the server holds it, so updates and attachments have to be finished
    // before.
    return perform("POST", messagePath(draftId) + QStringLiteral("/send"), std::nullopt);
}

QCoro::Task<QString> GraphApi::createDraft(Json message)
{
    BearerJsonClient::Request request{.method = "POST", .path = QStringLiteral("/me/messages"), .body = std::move(message)};
    const Json draft = co_await ensured(std::move(request));
    co_return json::requiredText(draft, "id");
}

QCoro::Task<QString> GraphApi::createUploadSession(QString draftId, QString name, qint64 size)
{
    Json item{{"AttachmentItem", {{"attachmentType", "file"}, {"name", json::text(name)}, {"size", size}}}};
    BearerJsonClient::Request request{.method = "POST",
                                      .path = messagePath(draftId) + QStringLiteral("/attachments/createUploadSession"),
                                      .body = std::move(item)};
    const Json session = co_await ensured(std::move(request));
    co_return json::requiredText(session, "uploadUrl");
}

QCoro::Task<> GraphApi::uploadRange(QString uploadUrl, QByteArray bytes, qint64 start, qint64 total)
{
    // The end is inclusive, and `bytes` must not be empty or it would fall before the start. For a
    // file of 5000000 bytes, a first range of 3276800 gives "bytes 0-3276799/5000000" and the
    // remaining 1723200 give "bytes 3276800-4999999/5000000". It is computed before `bytes` is
    // moved into the payload.
    const qint64 end = start + bytes.size() - 1;
    const QByteArray range = "bytes " + QByteArray::number(start) + '-' + QByteArray::number(end) + '/' +
                             QByteArray::number(total);
    BearerJsonClient::Request request{
        .method = "PUT", .path = std::move(uploadUrl), .headers = {{"Content-Range", range}}, .bearer = false};
    BearerJsonClient::Payload payload{.contentType = "application/octet-stream", .bytes = std::move(bytes)};
    const RequestGate::Pass pass = co_await mailbox_.enter(1);
    const auto response = co_await client_.sendPayload(std::move(request), std::move(payload));
    // Called for its exception alone; the returned body is not used.
    successBody<GraphApiException>(BearerJsonClient::decoded(response.status, response.body), failedRequest);
}

QCoro::Task<std::vector<GraphApi::Json>> GraphApi::messagesWithInternetId(QString rfcMessageId)
{
    // An OData string literal doubles its single quotes.
    const QString literal = QString(rfcMessageId).replace(QLatin1Char('\''), QStringLiteral("''"));
    // An id containing o'k is sent as o''k. Several messages can match, and "isDraft" lets the
    // caller tell a leftover draft from a sent message.
    return valueList({.path = QStringLiteral("/me/messages"),
                      .query = {{QStringLiteral("$filter"), QStringLiteral("internetMessageId eq '%1'").arg(literal)},
                                {QStringLiteral("$select"), QStringLiteral("id,isDraft")}}});
}

QCoro::Task<GraphApi::Json> GraphApi::me()
{
    return ensured({.path = QStringLiteral("/me")});
}

}  // namespace fenro
