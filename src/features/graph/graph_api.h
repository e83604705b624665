#pragma once

#include "core/http/bearer_json_client.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace fenro {

// The outcome of one complete delta pass over the inbox.
struct GraphDeltaPage {
    std::vector<nlohmann::ordered_json> upserts{};
    std::vector<QString> removedIds{};
    QString deltaLink{};
};

// Client of Microsoft Graph (v1.0) for one signed-in mailbox. Answers
// outside 200-299 raise GraphApiException; a 410 during a delta pass raises
// GraphDeltaExpired.
class GraphApi {
public:
    using Json = nlohmann::ordered_json;

    // `serviceUrl` is the root of Microsoft Graph.
    GraphApi(QString serviceUrl, BearerJsonClient::TokenSource tokenSource);

    // Reads every page from `deltaLink` (or from the start of the inbox).
    QCoro::Task<GraphDeltaPage> delta(std::optional<QString> deltaLink);
    QCoro::Task<Json> getMessage(QString id);
    QCoro::Task<std::vector<Json>> listAttachments(QString id);
    QCoro::Task<Json> getAttachment(QString id, QString attachmentId);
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
    QCoro::Task<> sendMail(Json payload);
    // The signed-in user ("/me").
    QCoro::Task<Json> me();

private:
    QCoro::Task<Json> ensured(BearerJsonClient::Request request);
    QCoro::Task<> perform(const char* method, QString path, std::optional<Json> body);
    QCoro::Task<std::vector<Json>> valueList(BearerJsonClient::Request request);

    BearerJsonClient client_;
};

}  // namespace fenro
