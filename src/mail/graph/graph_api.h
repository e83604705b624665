#pragma once

#include "net/batch_calls.h"
#include "net/bearer_json_client.h"
#include "net/request_gate.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace fenro {

// One page of a folder's delta query.
struct GraphDeltaPage {
    std::vector<nlohmann::ordered_json> upserts{};
    std::vector<QString> removedIds{};
    // The next page's link, or the delta link of the next round once the
    // round is complete.
    QString nextLink{};
    bool complete = false;
};

// Client of Microsoft Graph (v1.0) for one signed-in mailbox. Every request
// asks for immutable ids, so that a message keeps its id when it moves.
// Answers outside 200-299 raise GraphApiException; a 410 of a delta query
// raises GraphDeltaExpired. Many messages are read through "$batch", 20
// calls a batch (the documented limit), one batch at a time, each call
// asking for immutable ids itself. Outlook serves at most four requests of a
// mailbox at once and runs up to four calls of a batch at the same time
// (learn.microsoft.com/graph/throttling-limits#outlook-service-limits): no
// more than four go out together, a batch taking as many places as calls it
// can run at once.
class GraphApi {
public:
    using Json = nlohmann::ordered_json;

    // `serviceUrl` is the root of Microsoft Graph.
    GraphApi(QString serviceUrl, BearerJsonClient::TokenSource tokenSource);

    // The first page of a new delta round over the folder with the
    // well-known name `folder`, messages carrying their read, flag and
    // folder state.
    QCoro::Task<GraphDeltaPage> startDelta(QString folder);
    // The page at a link an earlier page gave.
    QCoro::Task<GraphDeltaPage> continueDelta(QString link);
    // The folder with the well-known name `folder`: its "id" and
    // "totalItemCount".
    QCoro::Task<Json> mailFolder(QString folder);
    QCoro::Task<Json> getMessage(QString id);
    // Each message, in the order asked, through JSON batches; none for a
    // message the server no longer holds.
    QCoro::Task<std::vector<std::optional<Json>>> getMessages(std::vector<QString> ids);
    // The attachment metadata of each message, in the order asked, through
    // JSON batches; none for a message the server no longer holds.
    QCoro::Task<std::vector<std::optional<std::vector<Json>>>> listAttachmentsOfEach(std::vector<QString> ids);
    // The "parentFolderId" of a message.
    QCoro::Task<QString> messageFolderId(QString id);
    QCoro::Task<> deleteMessage(QString id);
    QCoro::Task<std::vector<Json>> listAttachments(QString id);
    QCoro::Task<Json> getAttachment(QString id, QString attachmentId);
    // The raw content of an attachment ("/$value"): the MIME content of an
    // item attachment, which has no contentBytes
    // (learn.microsoft.com/graph/api/attachment-get#example-6).
    QCoro::Task<QByteArray> getAttachmentContent(QString id, QString attachmentId);
    QCoro::Task<std::vector<Json>> listMailFolders();
    QCoro::Task<> move(QString id, QString destinationId);
    QCoro::Task<> updateIsRead(QString id, bool isRead);
    QCoro::Task<> updateFlag(QString id, bool flagged);
    // `action` is "createReply", "createReplyAll" or "createForward"; returns
    // the id of the draft the server created.
    QCoro::Task<QString> createAnswerDraft(QString id, QString action);
    QCoro::Task<> updateDraft(QString draftId, Json patch);
    QCoro::Task<> addDraftAttachment(QString draftId, Json attachment);
    QCoro::Task<> sendDraft(QString draftId);
    // Creates a draft in Drafts from `message`; returns its id.
    QCoro::Task<QString> createDraft(Json message);
    // An upload session for a file attachment of the draft: its upload URL
    // (learn.microsoft.com/graph/outlook-large-attachments).
    QCoro::Task<QString> createUploadSession(QString draftId, QString name, qint64 size);
    // Sends `bytes`, the range of the file starting at `start`, to the
    // upload session without the bearer token (the URL carries its own).
    QCoro::Task<> uploadRange(QString uploadUrl, QByteArray bytes, qint64 start, qint64 total);
    // The messages anywhere in the mailbox whose internetMessageId is
    // `rfcMessageId`, with their "id" and "isDraft".
    QCoro::Task<std::vector<Json>> messagesWithInternetId(QString rfcMessageId);
    // The signed-in user ("/me").
    QCoro::Task<Json> me();

private:
    // Sends once `places` of the mailbox's four are free.
    QCoro::Task<BearerJsonClient::Response> sendGated(BearerJsonClient::Request request, int places = 1);
    QCoro::Task<Json> ensured(BearerJsonClient::Request request);
    QCoro::Task<> perform(const char* method, QString path, std::optional<Json> body);
    QCoro::Task<std::vector<Json>> valueList(BearerJsonClient::Request request);
    QCoro::Task<GraphDeltaPage> deltaPage(BearerJsonClient::Request request);
    // The body of each GET, none where it answered 404.
    QCoro::Task<std::vector<std::optional<Json>>> getEach(std::vector<BearerJsonClient::Request> calls);
    QCoro::Task<std::vector<BatchCallAnswer>> sendBatch(std::vector<BearerJsonClient::Request> calls);

    // The path of the version root, which batch calls leave out of their URLs.
    QString versionPath_;
    BearerJsonClient client_;
    RequestGate mailbox_{4};
};

}  // namespace fenro
