#pragma once

#include "net/batch_calls.h"
#include "net/bearer_json_client.h"
#include "net/usage_window.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <optional>
#include <vector>

namespace fenro {

// One page of the mailbox history.
struct GmailHistoryPage {
    std::vector<nlohmann::ordered_json> history{};
    QString historyId{};
    // The token of the next page; none on the last page.
    std::optional<QString> nextPageToken{};
};

// Message ids of one page of a listing, in the server's order (newest first).
struct GmailIdPage {
    std::vector<QString> ids{};
    std::optional<QString> nextPageToken{};
};

// The per-user usage limit: 15,000 quota units per user per minute
// (developers.google.com/gmail/api/reference/quota).
struct GmailLimits {
    int quotaUnits = 15000;
    std::chrono::milliseconds quotaWindow = std::chrono::minutes(1);
};

// Client of the Gmail REST API (v1) for one signed-in mailbox, under
// "<service>/gmail/v1/users/me". Answers outside 200-299 raise
// GmailApiException; a 404 on the history listing raises GmailHistoryExpired.
// Many messages are fetched through "<service>/batch/gmail/v1", 50 calls a
// batch (Google allows 100 and advises no more than 50), one batch at a time.
// Every request first waits for its quota units (each call of a batch
// counting as the method it calls) to fit within the per-user limit.
class GmailApi {
public:
    using Json = nlohmann::ordered_json;

    // `serviceUrl` is the root of the Gmail service.
    GmailApi(QString serviceUrl, BearerJsonClient::TokenSource tokenSource, GmailLimits limits = GmailLimits{});

    QCoro::Task<Json> getProfile();
    // One page of every message outside Spam and Trash, or of every message
    // carrying `label` (Spam and Trash included).
    QCoro::Task<GmailIdPage> listMessageIds(std::optional<QString> label, std::optional<QString> pageToken);
    QCoro::Task<Json> getMessageFull(QString id);
    // Each message in full, in the order asked, through the batch endpoint;
    // none for a message the server no longer holds.
    QCoro::Task<std::vector<std::optional<Json>>> getMessagesFull(std::vector<QString> ids);
    QCoro::Task<Json> getAttachment(QString id, QString attachmentId);
    // One page of the message additions, deletions and label changes since
    // `startHistoryId`.
    QCoro::Task<GmailHistoryPage> listHistory(QString startHistoryId, std::optional<QString> pageToken);
    QCoro::Task<> modifyLabels(QString id, std::vector<QString> add = {}, std::vector<QString> remove = {});
    QCoro::Task<> trash(QString id);
    QCoro::Task<> untrash(QString id);
    // Sends the RFC 822 `message` through the upload endpoint, which takes
    // messages of up to 35 MB (the JSON "raw" field is meant for small ones),
    // filed into the conversation `threadId` when given.
    QCoro::Task<> sendMessage(QByteArray message, std::optional<QString> threadId);
    // Whether any message, Spam and Trash included, matches the search
    // `query` (Gmail's search box syntax).
    QCoro::Task<bool> anyMessageMatches(QString query);
    // The ids of up to `limit` messages, Spam and Trash included, matching
    // the search `query`, newest first.
    QCoro::Task<std::vector<QString>> messagesMatching(QString query, int limit);
    // The values of the header `name` in the message (format=metadata).
    QCoro::Task<std::vector<QString>> headerValues(QString id, QString name);

private:
    // Sends after spending `cost` quota units.
    QCoro::Task<BearerJsonClient::Response> sendSpending(BearerJsonClient::Request request, int cost);
    QCoro::Task<Json> ensured(BearerJsonClient::Request request, int cost);
    QCoro::Task<> post(QString path, std::optional<Json> body, int cost);
    QCoro::Task<std::vector<BatchCallAnswer>> sendBatch(std::vector<BearerJsonClient::Request> calls);

    QString batchUrl_;
    QString uploadUrl_;
    BearerJsonClient client_;
    UsageWindow quota_;
};

}  // namespace fenro
