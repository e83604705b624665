#pragma once

#include "fakes/fake_cloud_service.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace fenro::test {

// An in-process Gmail API (users.* of v1, for "me") that keeps a mailbox and
// its history the way the service documents them:
// - messages.list pages newest first (maxResults up to 500, pageToken),
//   leaving out Spam and Trash unless includeSpamTrash is true, and
//   filtering by labelIds; a page token no longer valid answers 400
//   "Invalid pageToken", as other clients report of old tokens;
// - messages.get answers format=full and 404 for an id it does not hold;
// - history.list answers the records after startHistoryId, only of the
//   historyTypes asked for (every type when none is given), maxResults
//   records a page, the mailbox's current historyId on every page, and 404
//   once startHistoryId is older than the history kept;
// - messages.modify changes labels and writes labelAdded/labelRemoved records;
// - the batch endpoint answers up to 100 calls at once (answerGoogleBatch),
//   each call counting against the usage limit as the method it calls
//   (developers.google.com/gmail/api/guides/batch);
// - every call spends its method's quota units, and once a user has spent
//   15,000 within the last minute a call answers 403 with the reason
//   "userRateLimitExceeded" and no Retry-After
//   (developers.google.com/gmail/api/reference/quota,
//   developers.google.com/gmail/api/guides/handle-errors).
// - messages.send takes a message as base64url "raw" in a JSON body of at
//   most 5 MB, or through the upload endpoint (uploadType=media or
//   multipart) up to 35 MB; larger answer 413
//   (developers.google.com/gmail/api/reference/rest/v1/users.messages/send,
//   developers.google.com/gmail/api/guides/uploads). The sent message is
//   filed under SENT with a Message-ID of the service's own, as other
//   clients report Gmail does for mail sent through the API; every other
//   header stays;
// - messages.list searches with q: "in:<label>", "rfc822msgid:<id>" and
//   "newer_than:<n>d" (every message here counts as new); any other term
//   answers 400 (support.google.com/mail/answer/7190);
// - messages.get answers format=metadata with the metadataHeaders asked for.
// Unknown query parameters and values answer 400.
class FakeGmailService final : public FakeCloudService {
public:
    struct Message {
        std::string id{};
        std::string threadId{};
        std::set<std::string> labels{};
        std::string from{};
        std::string subject{};
        std::string text{};
        // The RFC 822 message of one sent through the API.
        std::string raw{};
    };

    FakeGmailService();

    // Adds a message newer than every other one.
    void add(Message message);
    // `count` messages "m1".. in INBOX, the last one the newest.
    void addInboxMessages(int count);
    void remove(const std::string& id);
    void relabel(const std::string& id, const std::set<std::string>& add, const std::set<std::string>& remove);
    // A draft saved and deleted again, as every autosave does.
    void autosaveDraft(const std::string& id);
    // Forgets the history so far: older start ids answer 404.
    void expireHistory();
    // Page tokens handed out so far answer 400.
    void expirePageTokens();
    // Adds `message` while the next history page is being answered: after
    // its records were read and before its historyId is taken, as a change
    // lands on a busy mailbox between the two.
    void addDuringNextHistoryPage(Message message);
    // The per-user usage limit: `units` quota units within `window`.
    void setQuota(int units, std::chrono::milliseconds window);
    std::set<std::string> labelsOf(const std::string& id);
    // The next send is carried out but answered 500, as a connection lost
    // after the service took the message leaves the client without answer.
    void loseNextSendAnswer();
    // The messages sent through the API, oldest first.
    std::vector<Message> sentMessages();

private:
    using Json = nlohmann::ordered_json;

    bool answerBatch(const httplib::Request& request, httplib::Response& response) override;
    bool overUsageLimit(const httplib::Request& call, httplib::Response& response) override;
    struct Record {
        long long id = 0;
        std::string type{};
        Json entry{};
    };

    void handle(const httplib::Request& request, httplib::Response& response);
    void profile(httplib::Response& response);
    void list(const httplib::Request& request, httplib::Response& response);
    void get(const std::string& id, const httplib::Request& request, httplib::Response& response);
    void history(const httplib::Request& request, httplib::Response& response);
    void modify(const std::string& id, const httplib::Request& request, httplib::Response& response);
    void send(const httplib::Request& request, httplib::Response& response);
    void upload(const httplib::Request& request, httplib::Response& response);
    void deliver(std::string raw, const std::string& threadId, httplib::Response& response);
    // True when `message` answers every term of the search; false with
    // `understood` cleared for a term this service does not know.
    bool matches(const Message& message, const std::string& query, bool& understood) const;
    Json reference(const Message& message) const;
    void record(const std::string& type, Json entry);
    void changeLabels(Message& message, const std::set<std::string>& add, const std::set<std::string>& remove);

    std::map<std::string, Message> messages_;
    // Ids from oldest to newest.
    std::vector<std::string> order_;
    std::vector<Record> history_;
    long long historyId_ = 1000;
    long long oldestHistoryId_ = 1000;
    int sentCount_ = 0;
    bool loseNextSendAnswer_ = false;
    // Page tokens carry this generation; older ones answer 400.
    int pageTokenGeneration_ = 0;
    std::optional<Message> landingDuringHistory_;

    std::mutex usageMutex_;
    int quotaUnits_ = 15000;
    std::chrono::milliseconds quotaWindow_ = std::chrono::minutes(1);
    // Units spent, with when.
    std::deque<std::pair<std::chrono::steady_clock::time_point, int>> spent_;
};

}  // namespace fenro::test
