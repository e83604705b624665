#pragma once

#include "fakes/fake_cloud_service.h"

#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace fenro::test {

// An in-process Microsoft Graph (v1.0, "/me") mailbox that behaves as the
// service documents:
// - message ids are immutable only for a request with
//   `Prefer: IdType="ImmutableId"`; otherwise a message's id changes with
//   every move, and an old id answers 404;
// - /mailFolders/{well-known name} answers the folder's id and count, and
//   404 for a folder the mailbox does not have (many have no Archive:
//   learn.microsoft.com/graph/api/resources/mailfolder lists the names a
//   mailbox may lack);
// - /mailFolders/{name}/messages/delta lists the folder in pages of the
//   `Prefer: odata.maxpagesize` asked for (10 by default), then hands a delta
//   link; a delta link answers the messages changed in the folder since, and
//   `@removed` for each that left it; an expired delta token answers 410;
// - messages can be read, updated (isRead, flag), moved and deleted, and
//   their attachments listed;
// - JSON batching answers up to 20 calls at once (answerGraphBatch);
// - a request body is at most 4 MB, larger answer 413
//   (learn.microsoft.com/graph/api/user-sendmail); a draft is created by
//   POST /messages, takes file attachments under 3 MB by POST
//   /attachments and larger ones through an upload session: ranges PUT
//   to the session's URL without an Authorization header, each under 4 MB,
//   in order (learn.microsoft.com/graph/outlook-large-attachments);
// - POST /messages/{id}/send sends a draft: it leaves Drafts at once, and
//   its copy is filed in Sent Items only some requests later, as Outlook
//   files it after /send answered (learn.microsoft.com/graph/api/message-send);
// - GET /messages?$filter=internetMessageId eq '<id>' finds a message in
//   any folder, drafts and messages on their way included;
// - a mailbox serves at most four requests at once, and a batch runs up to
//   four of its calls at the same time: a request beyond answers 429 with
//   "Retry-After" and "Application is over its MailboxConcurrency limit."
//   (learn.microsoft.com/graph/throttling-limits#outlook-service-limits,
//   learn.microsoft.com/graph/json-batching);
// - an attachment is read by GET /attachments/{id}: a file with its
//   contentBytes, an attached message (itemAttachment) without them, its
//   MIME content only at /attachments/{id}/$value
//   (learn.microsoft.com/graph/api/attachment-get).
class FakeGraphService final : public FakeCloudService {
public:
    struct Message {
        std::string id{};
        std::string folder = "inbox";
        bool isRead = false;
        bool flagged = false;
        std::string conversationId{};
        std::string from{};
        std::string subject{};
        // Names of file attachments.
        std::vector<std::string> attachments{};
        // The contents of attachments added through the API, beside their
        // names.
        std::vector<std::string> attachmentBytes{};
        bool isDraft = false;
        std::string internetMessageId{};
        // Attached messages, as their MIME content.
        std::vector<std::string> attachedMessages{};
    };

    FakeGraphService();

    void add(Message message);
    // `count` unread messages "m1".. in the inbox, the last one the newest.
    void addInboxMessages(int count);
    // As the user does in another client.
    void moveTo(const std::string& id, const std::string& folder);
    void markRead(const std::string& id, bool read);
    // Delta tokens handed out so far answer 410.
    void expireDeltaTokens();
    // The mailbox has no folder of the well-known name.
    void removeFolder(const std::string& wellKnownName);
    // The well-known folder of a message; "" when it is gone.
    std::string folderOf(const std::string& id);
    static std::string folderId(const std::string& wellKnownName) { return "AAMkFolder-" + wellKnownName; }
    // The next /send is carried out but answered 500, as a connection lost
    // after the service took the message leaves the client without answer.
    void loseNextSendAnswer();
    // How many requests after /send its copy is filed in Sent Items.
    void setSentCopyDelay(int requests);
    // Messages sent, in Sent Items or still on their way, oldest first.
    std::vector<Message> sentMessages();

private:
    using Json = nlohmann::ordered_json;

    bool answerBatch(const httplib::Request& request, httplib::Response& response) override;
    int concurrencyPlaces(const httplib::Request& request) override;
    bool takesNoToken(const httplib::Request& request) const override;
    int concurrencyLimit() const override { return 4; }
    void refuseConcurrent(httplib::Response& response) override;
    struct Stored {
        Message message{};
        int moves = 0;
        long long changedAt = 0;
    };
    // A message that left a folder at `at`.
    struct Departure {
        long long at = 0;
        std::string id{};
        std::string folder{};
    };

    void handle(const httplib::Request& request, httplib::Response& response);
    void folder(const std::string& name, httplib::Response& response);
    void delta(const std::string& folder, const httplib::Request& request, httplib::Response& response);
    void message(const std::string& id, const httplib::Request& request, httplib::Response& response);
    void attachments(const Message& message, httplib::Response& response);
    void attachment(const Message& message, const std::string& rest, httplib::Response& response);
    void createDraft(const httplib::Request& request, httplib::Response& response);
    void findByInternetId(const httplib::Request& request, httplib::Response& response);
    void draftAction(Stored& stored, const std::string& action, const Json& body, httplib::Response& response);
    void uploadRange(const httplib::Request& request, httplib::Response& response);
    // Files the copies of sent messages whose time has come.
    void fileSentCopies();
    // The stored message a request's id names; null when none.
    Stored* find(const std::string& id, bool immutable);
    Json resource(const Stored& stored, bool immutable) const;
    static std::string idOf(const Stored& stored, bool immutable);
    void relocate(Stored& stored, const std::string& folder);
    std::string deltaLink(const httplib::Request& request, long long token) const;

    std::map<std::string, Stored> messages_;
    std::vector<std::string> order_;
    std::vector<Departure> departures_;
    long long clock_ = 1;
    long long oldestToken_ = 0;

    struct UploadSession {
        std::string messageId{};
        std::string name{};
        std::size_t size = 0;
        std::string bytes{};
    };
    std::map<std::string, UploadSession> uploads_;
    // Sent messages on their way to Sent Items, with the requests left.
    std::map<std::string, int> sentCopiesDue_;
    int sentCopyDelay_ = 3;
    std::set<std::string> missingFolders_;
    int created_ = 0;
    bool loseNextSendAnswer_ = false;
};

}  // namespace fenro::test
