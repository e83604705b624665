#include "fakes/scripted_http_service.h"
#include "features/gmail/gmail_codec.h"
#include "features/gmail/gmail_provider.h"
#include "features/mail/domain/provider_errors.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::CannedResponse;
using test::runTask;
using Json = nlohmann::ordered_json;

const std::string base = "/gmail/v1/users/me";

// A Gmail provider over a scripted Gmail service; every request carries the
// bearer token "gmail-token".
struct GmailFixture {
    test::ScriptedHttpService gmail;
    int tokenRequests = 0;
    GmailProvider provider{std::make_unique<GmailApi>(gmail.url(), [this]() -> QCoro::Task<QString> {
        ++tokenRequests;
        co_return QStringLiteral("gmail-token");
    })};

    void on(const std::string& method, const std::string& path, CannedResponse response)
    {
        gmail.on(method, base + path, std::move(response));
    }
    std::vector<std::string> calls()
    {
        std::vector<std::string> relative;
        for (const auto& request : gmail.requests())
            relative.push_back(request.method + " " + request.path.substr(base.size()));
        return relative;
    }
};

SyncCursorData historyCursor(const char* historyId)
{
    SyncCursorData cursor;
    cursor.values["historyId"] = historyId;
    return cursor;
}

TEST(GmailProvider, AFirstSyncReadsTheProfileThenListsFiftyInboxMessages)
{
    GmailFixture fixture;
    fixture.on("GET", "/profile", {200, R"({"emailAddress":"me@gmail.test","messagesTotal":3,"threadsTotal":3,"historyId":"9001"})"});
    fixture.on("GET", "/messages", {200, R"({"messages":[{"id":"m3","threadId":"t3"},{"id":"m2","threadId":"t2"}],
                                          "nextPageToken":"next","resultSizeEstimate":2})"});

    const SyncResult result = runTask(fixture.provider.synchronize({}));

    EXPECT_EQ(fixture.calls(), (std::vector<std::string>{"GET /profile", "GET /messages"}));
    const auto listing = fixture.gmail.requests()[1];
    EXPECT_EQ(listing.param("maxResults"), "50");
    EXPECT_EQ(listing.param("labelIds"), "INBOX");
    EXPECT_EQ(listing.authorization, "Bearer gmail-token");
    EXPECT_EQ(fixture.tokenRequests, 2);
    EXPECT_EQ(result, (SyncResult{.cursor = historyCursor("9001"), .changedIds = {"m3", "m2"}}));
}

TEST(GmailProvider, AHistorySyncReportsAddedAndDeletedMessagesOnly)
{
    GmailFixture fixture;
    fixture.on("GET", "/history", {200, R"({"history":[
        {"id":"9002","messages":[{"id":"a1"}],"messagesAdded":[{"message":{"id":"a1","threadId":"a1","labelIds":["INBOX"]}}]},
        {"id":"9003","labelsAdded":[{"message":{"id":"old"},"labelIds":["STARRED"]}]},
        {"id":"9004","messagesDeleted":[{"message":{"id":"d1"}}],"messagesAdded":[{"message":{"id":"a2"}}]}
      ],"historyId":"9010"})"});

    const SyncResult result = runTask(fixture.provider.synchronize(historyCursor("9001")));

    EXPECT_EQ(fixture.calls(), (std::vector<std::string>{"GET /history"}));
    EXPECT_EQ(fixture.gmail.requests()[0].param("startHistoryId"), "9001");
    EXPECT_EQ(result, (SyncResult{.cursor = historyCursor("9010"), .changedIds = {"a1", "a2"}, .removedIds = {"d1"}}));
}

TEST(GmailProvider, AHistoryPageWithoutHistoryIdKeepsTheStartId)
{
    GmailFixture fixture;
    fixture.on("GET", "/history", {200, R"({})"});

    EXPECT_EQ(runTask(fixture.provider.synchronize(historyCursor("77"))), SyncResult{.cursor = historyCursor("77")});
}

TEST(GmailProvider, AnExpiredHistoryResetsToTheCurrentPosition)
{
    GmailFixture fixture;
    fixture.on("GET", "/history", {404, R"({"error":{"code":404,"message":"Requested entity was not found.","status":"NOT_FOUND"}})"});
    fixture.on("GET", "/profile", {200, R"({"emailAddress":"me@gmail.test","historyId":"12000"})"});

    const SyncResult result = runTask(fixture.provider.synchronize(historyCursor("1")));

    EXPECT_EQ(fixture.calls(), (std::vector<std::string>{"GET /history", "GET /profile"}));
    EXPECT_EQ(result, (SyncResult{.cursor = historyCursor("12000"), .reset = true}));
}

TEST(GmailProvider, ErrorStatusesRaiseGmailApiException)
{
    const struct {
        const char* name;
        int status;
        std::string body;
        const char* text;
    } cases[] = {
        {"error message", 403, R"({"error":{"code":403,"message":"Insufficient Permission","status":"PERMISSION_DENIED"}})",
         "GmailApiException(403): Insufficient Permission"},
        {"no body", 500, "", "GmailApiException(500): Gmail request failed"},
        {"not JSON", 502, "<html>Bad gateway</html>", "GmailApiException(502): Gmail request failed"},
        {"error without message", 400, R"({"error":{"code":400}})", "GmailApiException(400): Gmail request failed"},
        {"not found outside the history", 404, R"({"error":{"code":404,"message":"Not Found"}})",
         "GmailApiException(404): Not Found"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        GmailFixture fixture;
        fixture.on("GET", "/messages/m1", {test.status, test.body});
        try {
            runTask(fixture.provider.fetchMessage("m1"));
            ADD_FAILURE() << "no GmailApiException";
        } catch (const GmailApiException& error) {
            EXPECT_STREQ(error.what(), test.text);
            EXPECT_EQ(error.statusCode(), test.status);
        }
    }
}

TEST(GmailProvider, FetchesAFullMessage)
{
    GmailFixture fixture;
    fixture.on("GET", "/messages/m1", {200, R"({"id":"m1","threadId":"t1","labelIds":["INBOX"],"internalDate":"1700000000000",
        "payload":{"mimeType":"text/plain","filename":"","headers":[
          {"name":"From","value":"Bob <Bob@X.test>"},{"name":"To","value":"me@gmail.test"},{"name":"Subject","value":"Hi"},
          {"name":"Message-ID","value":"<b1@x.test>"}],
          "body":{"size":2,"data":"SGk"}}})"});

    const MailMessage message = runTask(fixture.provider.fetchMessage("m1"));

    EXPECT_EQ(fixture.gmail.requests()[0].param("format"), "full");
    EXPECT_EQ(message, (MailMessage{.remoteId = "m1",
                                    .fromAddress = "bob@x.test",
                                    .fromName = QString("Bob"),
                                    .subject = QString("Hi"),
                                    .plainText = QString("Hi"),
                                    .date = QDateTime::fromMSecsSinceEpoch(1700000000000),
                                    .to = {"me@gmail.test"},
                                    .rfcMessageId = QString("<b1@x.test>")}));
}

struct LabelCase {
    const char* name;
    std::function<QCoro::Task<>(GmailProvider&)> operation;
    std::vector<std::string> calls;
    std::string lastBody;
};

TEST(GmailProvider, MailboxOperationsBecomeLabelChangesAndTrash)
{
    const std::vector<LabelCase> cases{
        {"read", [](GmailProvider& p) { return p.markRead("m1", true); }, {"POST /messages/m1/modify"},
         R"({"removeLabelIds":["UNREAD"]})"},
        {"unread", [](GmailProvider& p) { return p.markRead("m1", false); }, {"POST /messages/m1/modify"},
         R"({"addLabelIds":["UNREAD"]})"},
        {"star", [](GmailProvider& p) { return p.setStarred("m1", true); }, {"POST /messages/m1/modify"},
         R"({"addLabelIds":["STARRED"]})"},
        {"unstar", [](GmailProvider& p) { return p.setStarred("m1", false); }, {"POST /messages/m1/modify"},
         R"({"removeLabelIds":["STARRED"]})"},
        {"trash", [](GmailProvider& p) { return p.move("m1", "TRASH"); }, {"POST /messages/m1/trash"}, ""},
        {"archive", [](GmailProvider& p) { return p.move("m1", "ARCHIVE"); }, {"POST /messages/m1/modify"},
         R"({"removeLabelIds":["INBOX"]})"},
        {"user label", [](GmailProvider& p) { return p.move("m1", "Label_7"); }, {"POST /messages/m1/modify"},
         R"({"addLabelIds":["Label_7"],"removeLabelIds":["INBOX"]})"},
        {"delete", [](GmailProvider& p) { return p.deleteMessage("m1"); }, {"POST /messages/m1/trash"}, ""},
        {"spam", [](GmailProvider& p) { return p.markSpam("m1"); }, {"POST /messages/m1/modify"},
         R"({"addLabelIds":["SPAM"],"removeLabelIds":["INBOX"]})"},
        {"restore from trash", [](GmailProvider& p) { return p.restoreToInbox("m1", "TRASH", QString("<x>")); },
         {"POST /messages/m1/untrash", "POST /messages/m1/modify"}, R"({"addLabelIds":["INBOX"]})"},
        {"restore from archive", [](GmailProvider& p) { return p.restoreToInbox("m1", "ARCHIVE", std::nullopt); },
         {"POST /messages/m1/modify"}, R"({"addLabelIds":["INBOX"]})"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        GmailFixture fixture;
        for (const char* action : {"/modify", "/trash", "/untrash"})
            fixture.on("POST", std::string("/messages/m1") + action, {200, R"({"id":"m1"})"});

        runTask(test.operation(fixture.provider));

        EXPECT_EQ(fixture.calls(), test.calls);
        const auto last = fixture.gmail.requests().back();
        EXPECT_EQ(last.body, test.lastBody);
        EXPECT_EQ(last.authorization, "Bearer gmail-token");
    }
}

TEST(GmailProvider, ModifyingWithNoLabelsPostsAnEmptyObject)
{
    GmailFixture fixture;
    fixture.on("POST", "/messages/m1/modify", {200, "{}"});
    GmailApi api(fixture.gmail.url(), []() -> QCoro::Task<QString> { co_return QStringLiteral("t"); });

    runTask(api.modifyLabels("m1"));

    EXPECT_EQ(fixture.gmail.requests()[0].body, "{}");
    EXPECT_EQ(fixture.gmail.requests()[0].contentType, "application/json");
}

TEST(GmailProvider, SendsFromTheProfileAddressIntoTheDraftsThread)
{
    for (const std::optional<QString>& thread : {std::optional<QString>("t9"), std::optional<QString>()}) {
        GmailFixture fixture;
        fixture.on("GET", "/profile", {200, R"({"emailAddress":"me@gmail.test","historyId":"1"})"});
        fixture.on("POST", "/messages/send", {200, R"({"id":"s1","threadId":"t9","labelIds":["SENT"]})"});
        const DraftMessage draft{.to = {"bob@x.test"}, .text = "Hi", .threadRemoteId = thread};

        runTask(fixture.provider.send(draft));

        EXPECT_EQ(fixture.calls(), (std::vector<std::string>{"GET /profile", "POST /messages/send"}));
        const Json body = Json::parse(fixture.gmail.requests()[1].body);
        Json expected{{"raw", GmailCodec::buildRawMessage(draft, "me@gmail.test").toStdString()}};
        if (thread)
            expected["threadId"] = "t9";
        EXPECT_EQ(body, expected);
        EXPECT_EQ(body.begin().key(), "raw");
    }
}

TEST(GmailProvider, DownloadsAttachmentsFromBase64UrlWithoutPadding)
{
    GmailFixture fixture;
    fixture.on("GET", "/messages/m1/attachments/att-1", {200, R"({"attachmentId":"att-1","size":4,"data":"_-8A_w"})"});

    EXPECT_EQ(runTask(fixture.provider.downloadAttachment("m1", "att-1")), QByteArray("\xff\xef\x00\xff", 4));
}

TEST(GmailProvider, AFailingTokenSourceSendsNothing)
{
    test::ScriptedHttpService gmail;
    GmailProvider provider(std::make_unique<GmailApi>(gmail.url(), []() -> QCoro::Task<QString> {
        throw GoogleAuthException("No stored credentials for me@gmail.test. Reconnect the account.");
        co_return QString();
    }));

    EXPECT_THROW(runTask(provider.markRead("m1", true)), GoogleAuthException);
    EXPECT_TRUE(gmail.requests().empty());
}

}  // namespace
}  // namespace fenro
