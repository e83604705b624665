/*
 * Tests GmailProvider against a scripted HTTP service that gives canned responses and records the
 * requests it receives. A test registers responses by method and path, runs a provider coroutine
 * to its end with runTask, then checks the recorded requests, the returned value or both. The
 * synchronize tests are linked by the cursor: an empty one starts a listing, a listing under way
 * reads the history before its next page, the trash is listed last, and a cursor with just a
 * history id follows changes alone. The remaining tests cover retries, error statuses, label
 * changes, sending and attachments.
 */
#include "fakes/gmail_upload.h"
#include "fakes/scripted_http_service.h"
#include "mail/gmail/gmail_codec.h"
#include "mail/gmail/gmail_provider.h"
#include "mail/provider/provider_errors.h"
#include "support/run_task.h"

#include <QElapsedTimer>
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
    // Must be declared before provider, whose initializer calls gmail.url(). Members are destroyed
    // in reverse order, so the service also outlives the provider that talks to it.
    test::ScriptedHttpService gmail;
    int tokenRequests = 0;
    GmailProvider provider{std::make_unique<GmailApi>(gmail.url(), [this](std::optional<QString>) -> QCoro::Task<QString> {
        ++tokenRequests;
        co_return QStringLiteral("gmail-token");
    })};

    void on(const std::string& method, const std::string& path, CannedResponse response)
    {
        // Responses for one method and path are served in the order they were added, which the
        // paged history and the retry test need. A response added once also answers repeated
        // requests, as with the two profile reads after an expired history.
        gmail.on(method, base + path, std::move(response));
    }
    std::vector<std::string> calls()
    {
        std::vector<std::string> relative;
        // The path is cut at a fixed length without a look at the prefix, so this suits paths
        // below base. The upload path starts with /upload, and the send test therefore reads the
        // request itself.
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

// A cursor whose listing has handed out `listed` of `total` messages and
// continues at `pageToken` (none once it is done).
SyncCursorData listingCursor(const char* historyId, qint64 listed, qint64 total, const char* pageToken)
{
    SyncCursorData cursor = historyCursor(historyId);
    cursor.values["listed"] = listed;
    cursor.values["total"] = total;
    // Without a token the key is left out rather than set to an empty value; the tests compare
    // whole cursors, so the difference counts.
    if (pageToken)
        cursor.values["listPageToken"] = pageToken;
    return cursor;
}

std::vector<std::string> valuesOf(const test::RecordedRequest& request, const std::string& name)
{
    std::vector<std::string> values;
    // Parameters sit in a multimap because a name such as historyTypes can repeat. Equal keys keep
    // their insertion order, so the returned list preserves the order in which the values were
    // stored.
    const auto [first, last] = request.params.equal_range(name);
    for (auto it = first; it != last; ++it)
        values.push_back(it->second);
    return values;
}

const std::vector<std::string> requiredHistoryTypes{"messageAdded", "messageDeleted", "labelAdded", "labelRemoved"};

TEST(GmailProvider, AFirstSyncListsTheWholeMailboxAPageAtATimeNewestFirst)
{
    GmailFixture fixture;
    fixture.on("GET", "/profile", {200, R"({"emailAddress":"me@gmail.test","messagesTotal":250,"threadsTotal":3,"historyId":"9001"})"});
    fixture.on("GET", "/messages", {200, R"({"messages":[{"id":"m3","threadId":"t3"},{"id":"m2","threadId":"t2"}],
                                          "nextPageToken":"page-2","resultSizeEstimate":250})"});

    const SyncResult result = runTask(fixture.provider.synchronize({}));

    // The profile comes first because its history id, 9001, becomes the cursor's starting point: a
    // change made while pages are being listed turns up in the history that a later step reads.
    // The empty cursor has no history id to start from, so no history is requested.
    EXPECT_EQ(fixture.calls(), (std::vector<std::string>{"GET /profile", "GET /messages"}));
    const auto listing = fixture.gmail.requests()[1];
    EXPECT_EQ(listing.params, (std::multimap<std::string, std::string>{{"maxResults", "100"}}));
    EXPECT_EQ(listing.authorization, "Bearer gmail-token");
    // Two ids were handed out, so listed and stored are 2 of 250, and the returned page token
    // keeps hasMore true.
    EXPECT_EQ(result, (SyncResult{.cursor = listingCursor("9001", 2, 250, "page-2"),
                                  .changedIds = {"m3", "m2"},
                                  .hasMore = true,
                                  .progress = SyncProgress{.stored = 2, .total = 250}}));
}

TEST(GmailProvider, ALaterStepReadsTheHistoryThenTheListingsNextPage)
{
    GmailFixture fixture;
    fixture.on("GET", "/profile", {200, R"({"emailAddress":"me@gmail.test","historyId":"9005"})"});
    fixture.on("GET", "/history", {200, R"({"history":[{"id":"9002","messagesAdded":[{"message":{"id":"new","labelIds":["INBOX","UNREAD"]}}]}],
                                          "historyId":"9005"})"});
    fixture.on("GET", "/messages", {200, R"({"messages":[{"id":"m1","threadId":"t1"}],"resultSizeEstimate":1})"});

    const SyncResult result = runTask(fixture.provider.synchronize(listingCursor("9001", 100, 101, "page-2")));

    EXPECT_EQ(fixture.calls(), (std::vector<std::string>{"GET /profile", "GET /history", "GET /messages"}));
    EXPECT_EQ(fixture.gmail.requests()[2].param("pageToken"), "page-2");
    // No further page token came back, so the cursor drops it and names the trash as the next
    // listing. hasMore therefore stays true although 101 of 101 are listed. The history's "new" is
    // reported but not counted, and the total stays 101 despite the page's estimate of 1.
    SyncCursorData trashNext = listingCursor("9005", 101, 101, nullptr);
    trashNext.values["listLabel"] = "TRASH";
    EXPECT_EQ(result, (SyncResult{.cursor = trashNext,
                                  .changedIds = {"new", "m1"},
                                  .hasMore = true,
                                  .progress = SyncProgress{.stored = 101, .total = 101}}));
}

TEST(GmailProvider, AfterTheRestOfTheMailboxTheTrashIsListedAndThenTheListingEnds)
{
    GmailFixture fixture;
    fixture.on("GET", "/profile", {200, R"({"emailAddress":"me@gmail.test","historyId":"9005"})"});
    fixture.on("GET", "/history", {200, R"({"history":[],"historyId":"9005"})"});
    fixture.on("GET", "/messages", {200, R"({"messages":[{"id":"t1","threadId":"t1"}],"resultSizeEstimate":1})"});
    SyncCursorData cursor = listingCursor("9001", 101, 102, nullptr);
    cursor.values["listLabel"] = "TRASH";

    const SyncResult result = runTask(fixture.provider.synchronize(cursor));

    // The label filter goes together with includeSpamTrash, since Gmail leaves trashed messages
    // out of a listing by default.
    EXPECT_EQ(fixture.gmail.requests()[2].params,
              (std::multimap<std::string, std::string>{{"maxResults", "100"}, {"labelIds", "TRASH"}, {"includeSpamTrash", "true"}}));
    // Without a next page the listing is over: the label is gone from the cursor and hasMore is
    // left at its default. The counts stay, now 102 of 102.
    EXPECT_EQ(result, (SyncResult{.cursor = listingCursor("9005", 102, 102, nullptr),
                                  .changedIds = {"t1"},
                                  .progress = SyncProgress{.stored = 102, .total = 102}}));
}

// The next step starts at the mailbox's history id read before the pages,
// not at the last page's: a change landing while they are read is read
// again rather than skipped.
TEST(GmailProvider, TheHistoryIsReadPageByPageWithItsTypesFromTheMailboxsIdBeforeThePages)
{
    GmailFixture fixture;
    fixture.on("GET", "/profile", {200, R"({"emailAddress":"me@gmail.test","historyId":"9008"})"});
    fixture.on("GET", "/history", {200, R"({"history":[
        {"id":"9002","messagesAdded":[{"message":{"id":"a1","threadId":"a1","labelIds":["INBOX","UNREAD"]}}]}
      ],"nextPageToken":"h2","historyId":"9010"})"});
    fixture.on("GET", "/history", {200, R"({"history":[
        {"id":"9011","messagesDeleted":[{"message":{"id":"d1"}}],"messagesAdded":[{"message":{"id":"a2","labelIds":["SENT"]}}]}
      ],"historyId":"9020"})"});

    const SyncResult result = runTask(fixture.provider.synchronize(historyCursor("9001")));

    EXPECT_EQ(fixture.calls(), (std::vector<std::string>{"GET /profile", "GET /history", "GET /history"}));
    const auto all = fixture.gmail.requests();
    const std::vector<test::RecordedRequest> requests(all.begin() + 1, all.end());
    for (const auto& request : requests) {
        // Later pages repeat the original start id; the page token alone moves the reading on.
        EXPECT_EQ(request.param("startHistoryId"), "9001");
        EXPECT_EQ(valuesOf(request, "historyTypes"), requiredHistoryTypes);
        EXPECT_EQ(request.param("maxResults"), "500");
    }
    EXPECT_EQ(requests[0].param("pageToken"), "");
    EXPECT_EQ(requests[1].param("pageToken"), "h2");
    // The profile gave 9008, while the two pages ended with 9010 and 9020; neither of those
    // reaches the cursor.
    EXPECT_EQ(result.cursor, historyCursor("9008"));
    EXPECT_EQ(result.changedIds, (std::vector<QString>{"a1", "a2"}));
    EXPECT_EQ(result.removedIds, std::vector<QString>{"d1"});
}

TEST(GmailProvider, HistoryLabelsBecomeLocalStateAndDraftsAndSpamStayOut)
{
    GmailFixture fixture;
    fixture.on("GET", "/profile", {200, R"({"emailAddress":"me@gmail.test","historyId":"10"})"});
    // The inner labelIds describe the message after the change, the outer ones name the labels
    // added or removed. Local state comes from the inner list: "archived" has neither INBOX nor
    // UNREAD left, so it ends up read and in ARCHIVE.
    fixture.on("GET", "/history", {200, R"({"history":[
        {"id":"2","messagesAdded":[{"message":{"id":"draft","labelIds":["DRAFT"]}}]},
        {"id":"3","messagesDeleted":[{"message":{"id":"draft","labelIds":["DRAFT"]}}]},
        {"id":"4","messagesAdded":[{"message":{"id":"junk","labelIds":["SPAM","UNREAD"]}}]},
        {"id":"5","labelsRemoved":[{"message":{"id":"archived","labelIds":["CATEGORY_UPDATES"]},"labelIds":["INBOX","UNREAD"]}]},
        {"id":"6","labelsAdded":[{"message":{"id":"binned","labelIds":["TRASH","STARRED"]},"labelIds":["TRASH"]}]},
        {"id":"7","labelsAdded":[{"message":{"id":"spammed","labelIds":["SPAM"]},"labelIds":["SPAM"]}]},
        {"id":"8","labelsRemoved":[{"message":{"id":"rescued","labelIds":["INBOX"]},"labelIds":["SPAM"]}]},
        {"id":"9","messagesAdded":[{"message":{"id":"fresh","labelIds":["INBOX"]}}]},
        {"id":"10","labelsAdded":[{"message":{"id":"fresh","labelIds":["INBOX","STARRED"]},"labelIds":["STARRED"]}]}
      ],"historyId":"10"})"});

    const SyncResult result = runTask(fixture.provider.synchronize(historyCursor("1")));

    // "rescued" leaves spam, so it is reported like a new message and not as a state change.
    // "fresh" is added and then starred in a later record, yet appears once and gets no state
    // change. Additions labelled DRAFT or SPAM are left out.
    EXPECT_EQ(result.changedIds, (std::vector<QString>{"rescued", "fresh"}));
    // A deletion is reported even for a draft whose addition was ignored; a message moved to spam
    // counts as removed too.
    EXPECT_EQ(result.removedIds, (std::vector<QString>{"draft", "spammed"}));
    EXPECT_EQ(result.stateChanges,
              (std::vector<ServerStateChange>{
                  {.remoteId = "archived", .state = {.isRead = true, .isStarred = false, .folder = QString("ARCHIVE")}},
                  {.remoteId = "binned", .state = {.isRead = true, .isStarred = true, .folder = QString("TRASH")}}}));
}

TEST(GmailProvider, AnExpiredHistoryListsTheMailboxAgainInsteadOfWipingIt)
{
    GmailFixture fixture;
    // A 404 from the history request means that the start id is too old for Gmail to serve. For a
    // message request the same status is an ordinary error, as the error table further down shows.
    fixture.on("GET", "/history", {404, R"({"error":{"code":404,"message":"Requested entity was not found.","status":"NOT_FOUND"}})"});
    fixture.on("GET", "/profile", {200, R"({"emailAddress":"me@gmail.test","messagesTotal":1,"historyId":"12000"})"});
    fixture.on("GET", "/messages", {200, R"({"messages":[{"id":"m1","threadId":"t1"}],"resultSizeEstimate":1})"});

    // The old cursor is in the middle of a listing, so its page token and its counts of 40 and 90
    // must not carry over into the new one, which ends at 1 of 1.
    const SyncResult result = runTask(fixture.provider.synchronize(listingCursor("1", 40, 90, "stale-page")));

    EXPECT_EQ(fixture.calls(), (std::vector<std::string>{"GET /profile", "GET /history", "GET /profile", "GET /messages"}));
    EXPECT_EQ(fixture.gmail.requests()[3].param("pageToken"), "");
    EXPECT_FALSE(result.reset);
    SyncCursorData trashNext = listingCursor("12000", 1, 1, nullptr);
    trashNext.values["listLabel"] = "TRASH";
    EXPECT_EQ(result.cursor, trashNext);
    EXPECT_EQ(result.changedIds, std::vector<QString>{"m1"});
}

TEST(GmailProvider, AThrottledRequestWaitsAsRetryAfterAsksAndTriesAgain)
{
    GmailFixture fixture;
    // The last value is the Retry-After delay in seconds. The second response for the same path
    // answers the repeated request.
    fixture.on("GET", "/messages/m1", {429, R"({"error":{"code":429,"message":"Too many concurrent requests for user"}})", "1"});
    fixture.on("GET", "/messages/m1", {200, R"({"id":"m1","threadId":"t1","labelIds":["INBOX"]})"});
    QElapsedTimer timer;
    timer.start();

    const MailMessage message = runTask(fixture.provider.fetchMessage("m1"));

    EXPECT_EQ(message.remoteId, "m1");
    EXPECT_EQ(fixture.calls().size(), 2u);
    // The bound lies 100 ms below the requested second, so a timer that fires slightly early does
    // not fail the test.
    EXPECT_GE(timer.elapsed(), 900);
}

TEST(GmailProvider, ErrorStatusesRaiseGmailApiException)
{
    // The text comes from error.message when the body has one. An empty body, HTML or an error
    // without a message falls back to a fixed text, so a body that cannot be parsed must not raise
    // an error of its own.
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
    // The data "SGk" is "Hi" in unpadded base64, and a label list without UNREAD means the message
    // is read. Members not named here, such as the html body, are expected at their defaults.
    EXPECT_EQ(message, (MailMessage{.remoteId = "m1",
                                    .fromAddress = "bob@x.test",
                                    .fromName = QString("Bob"),
                                    .subject = QString("Hi"),
                                    .plainText = QString("Hi"),
                                    .date = QDateTime::fromMSecsSinceEpoch(1700000000000),
                                    .to = {"me@gmail.test"},
                                    .rfcMessageId = QString("<b1@x.test>"),
                                    .threadId = QString("t1"),
                                    .serverState = {.isRead = true, .isStarred = false, .folder = QString("INBOX")}}));
}

struct LabelCase {
    const char* name;
    std::function<QCoro::Task<>(GmailProvider&)> operation;
    std::vector<std::string> calls;
    std::string lastBody;
};

TEST(GmailProvider, MailboxOperationsBecomeLabelChangesAndTrash)
{
    // Moves are label edits: archiving removes INBOX, and a user label is added in exchange for
    // INBOX. Deleting uses the same trash endpoint as a move to TRASH, so it is not permanent.
    // Restoring from the trash takes two requests in order, untrash and then adding INBOX; from
    // the archive the second is enough.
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
        // The three endpoints all succeed, so a wrong choice by the provider shows up as a
        // difference in calls rather than as an HTTP error.
        for (const char* action : {"/modify", "/trash", "/untrash"})
            fixture.on("POST", std::string("/messages/m1") + action, {200, R"({"id":"m1"})"});

        runTask(test.operation(fixture.provider));

        EXPECT_EQ(fixture.calls(), test.calls);
        const auto last = fixture.gmail.requests().back();
        // Compared as text, so key order counts, and a list without labels must be absent rather
        // than empty.
        EXPECT_EQ(last.body, test.lastBody);
        EXPECT_EQ(last.authorization, "Bearer gmail-token");
    }
}

TEST(GmailProvider, ModifyingWithNoLabelsPostsAnEmptyObject)
{
    GmailFixture fixture;
    fixture.on("POST", "/messages/m1/modify", {200, "{}"});
    GmailApi api(fixture.gmail.url(), [](std::optional<QString>) -> QCoro::Task<QString> { co_return QStringLiteral("t"); });

    runTask(api.modifyLabels("m1"));

    // Both lists are left out, yet a JSON object is still sent instead of an empty body.
    EXPECT_EQ(fixture.gmail.requests()[0].body, "{}");
    EXPECT_EQ(fixture.gmail.requests()[0].contentType, "application/json");
}

TEST(GmailProvider, SendsFromTheProfileAddressIntoTheDraftsThread)
{
    for (const std::optional<QString>& thread : {std::optional<QString>("t9"), std::optional<QString>()}) {
        GmailFixture fixture;
        fixture.on("GET", "/profile", {200, R"({"emailAddress":"me@gmail.test","historyId":"1"})"});
        // Registered on the service directly: the upload path puts /upload in front of base, which
        // the fixture's on() cannot express.
        fixture.gmail.on("POST", "/upload" + base + "/messages/send",
                         {200, R"({"id":"s1","threadId":"t9","labelIds":["SENT"]})"});
        const DraftMessage draft{.to = {"bob@x.test"}, .text = "Hi", .threadRemoteId = thread};

        runTask(fixture.provider.send(draft));

        const auto requests = fixture.gmail.requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[1].path, "/upload" + base + "/messages/send");
        EXPECT_NE(requests[1].target.find("uploadType=multipart"), std::string::npos) << requests[1].target;
        const test::GmailUpload upload = test::GmailUpload::of(requests[1]);
        const QString raw = QString::fromUtf8(upload.message);
        EXPECT_TRUE(raw.contains("\r\nFrom: me@gmail.test\r\nTo: bob@x.test\r\n")) << raw.toStdString();
        EXPECT_TRUE(raw.endsWith("\r\n\r\nHi\r\n"));
        // Without a thread the key must be missing altogether, not null.
        EXPECT_EQ(upload.metadata.contains("threadId"), thread.has_value());
        if (thread) {
            EXPECT_EQ(upload.metadata.at("threadId"), "t9");
        }
    }
}

TEST(GmailProvider, DownloadsAttachmentsFromBase64UrlWithoutPadding)
{
    GmailFixture fixture;
    fixture.on("GET", "/messages/m1/attachments/att-1", {200, R"({"attachmentId":"att-1","size":4,"data":"_-8A_w"})"});

    // The data uses "_" and "-", the two characters that differ from ordinary base64, and its 6
    // characters leave a final group of 2: "_-8A" gives ff ef 00 and "_w" gives ff. The length is
    // explicit because one byte is zero.
    EXPECT_EQ(runTask(fixture.provider.downloadAttachment("m1", "att-1")), QByteArray("\xff\xef\x00\xff", 4));
}

TEST(GmailProvider, AFailingTokenSourceSendsNothing)
{
    test::ScriptedHttpService gmail;
    GmailProvider provider(std::make_unique<GmailApi>(gmail.url(), [](std::optional<QString>) -> QCoro::Task<QString> {
        throw GoogleAuthException("No stored credentials for me@gmail.test. Reconnect the account.");
        // Not reached, but the keyword makes the lambda a coroutine, so the exception is stored in
        // the task and raised when that is awaited. Without it the lambda would be a plain
        // function that throws at the call itself.
        co_return QString();
    }));

    EXPECT_THROW(runTask(provider.markRead("m1", true)), GoogleAuthException);
    // The token is obtained before the request goes out, so a failure there leaves the service
    // with nothing recorded.
    EXPECT_TRUE(gmail.requests().empty());
}

}  // namespace
}  // namespace fenro
