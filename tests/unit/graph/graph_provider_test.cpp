#include "parsers/format_exception.h"
#include "fakes/scripted_http_service.h"
#include "features/graph/graph_codec.h"
#include "features/graph/graph_provider.h"
#include "features/mail/domain/provider_errors.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::CannedResponse;
using test::runTask;
using Json = nlohmann::ordered_json;

const std::string base = "/v1.0";
const std::string deltaPath = "/me/mailFolders/inbox/messages/delta";

// A Graph provider over a scripted Graph service; every request carries the
// bearer token "graph-token".
struct GraphFixture {
    test::ScriptedHttpService graph;
    GraphProvider provider{std::make_unique<GraphApi>(graph.url(), []() -> QCoro::Task<QString> {
        co_return QStringLiteral("graph-token");
    })};

    void on(const std::string& method, const std::string& path, CannedResponse response)
    {
        graph.on(method, base + path, std::move(response));
    }
    std::string link(const std::string& query) const { return graph.url().toStdString() + base + deltaPath + "?" + query; }
    std::vector<std::string> calls()
    {
        std::vector<std::string> relative;
        for (const auto& request : graph.requests())
            relative.push_back(request.method + " " + request.path.substr(base.size()));
        return relative;
    }
};

SyncCursorData deltaCursor(const std::string& link)
{
    SyncCursorData cursor;
    cursor.values["deltaLink"] = link;
    return cursor;
}

TEST(GraphProvider, AFreshPassFollowsEveryNextLinkAndKeepsTheFinalDeltaLink)
{
    GraphFixture fixture;
    fixture.on("GET", deltaPath, {200, Json{{"@odata.context", "x"},
                                            {"@odata.nextLink", fixture.link("$skiptoken=p2")},
                                            {"value", {{{"id", "m1"}, {"subject", "One"}}}}}.dump()});
    fixture.on("GET", deltaPath, {200, Json{{"@odata.nextLink", fixture.link("$skiptoken=p3")},
                                            {"value", {{{"id", "gone"}, {"@removed", {{"reason", "deleted"}}}, {"subject", "x"}},
                                                       {{"id", "m2"}}}}}.dump()});
    fixture.on("GET", deltaPath, {200, Json{{"@odata.deltaLink", fixture.link("$deltatoken=d1")},
                                            {"value", {{{"id", "m3"}}}}}.dump()});

    const SyncResult result = runTask(fixture.provider.synchronize({}));

    EXPECT_EQ(fixture.calls(), (std::vector<std::string>(3, "GET " + deltaPath)));
    const auto requests = fixture.graph.requests();
    EXPECT_TRUE(requests[0].params.empty());
    EXPECT_EQ(requests[1].param("$skiptoken"), "p2");
    EXPECT_EQ(requests[2].param("$skiptoken"), "p3");
    EXPECT_EQ(requests[2].authorization, "Bearer graph-token");
    EXPECT_EQ(result, (SyncResult{.cursor = deltaCursor(fixture.link("$deltatoken=d1")),
                                  .changedIds = {"m1", "m2", "m3"},
                                  .removedIds = {"gone"}}));
}

TEST(GraphProvider, AStoredDeltaLinkIsRequestedAsItIsAndKeptWhenNoNewOneComes)
{
    GraphFixture fixture;
    fixture.on("GET", deltaPath, {200, R"({"value":[]})"});
    const std::string stored = fixture.link("$deltatoken=old");

    const SyncResult result = runTask(fixture.provider.synchronize(deltaCursor(stored)));

    EXPECT_EQ(fixture.graph.requests()[0].param("$deltatoken"), "old");
    EXPECT_EQ(result, SyncResult{.cursor = deltaCursor(stored)});
}

TEST(GraphProvider, AnExpiredDeltaOnTheSecondPageResetsWithAnEmptyCursor)
{
    GraphFixture fixture;
    fixture.on("GET", deltaPath, {200, Json{{"@odata.nextLink", fixture.link("$skiptoken=p2")},
                                            {"value", {{{"id", "m1"}}}}}.dump()});
    fixture.on("GET", deltaPath, {410, R"({"error":{"code":"SyncStateNotFound","message":"The sync state is gone."}})"});

    const SyncResult result = runTask(fixture.provider.synchronize(deltaCursor(fixture.link("$deltatoken=old"))));

    EXPECT_EQ(fixture.calls().size(), 2u);
    EXPECT_EQ(result, SyncResult{.reset = true});
    EXPECT_TRUE(result.cursor.isEmpty());
}

TEST(GraphProvider, ALinkToAnotherServerIsNeverGivenTheToken)
{
    GraphFixture fixture;
    fixture.on("GET", deltaPath, {200, R"({"@odata.nextLink":"https://elsewhere.test/v1.0/steal","value":[]})"});

    EXPECT_THROW(runTask(fixture.provider.synchronize({})), FormatException);
    EXPECT_EQ(fixture.calls().size(), 1u);
}

TEST(GraphProvider, ErrorStatusesRaiseGraphApiException)
{
    const struct {
        int status;
        std::string body;
        const char* text;
    } cases[] = {
        {404, R"({"error":{"code":"ErrorItemNotFound","message":"The specified object was not found in the store."}})",
         "GraphApiException(404): The specified object was not found in the store."},
        {401, R"({"error":{"code":"InvalidAuthenticationToken"}})", "GraphApiException(401): Graph request failed"},
        {503, "", "GraphApiException(503): Graph request failed"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.status);
        GraphFixture fixture;
        fixture.on("PATCH", "/me/messages/m1", {test.status, test.body});
        try {
            runTask(fixture.provider.markRead("m1", true));
            ADD_FAILURE() << "no GraphApiException";
        } catch (const GraphApiException& error) {
            EXPECT_STREQ(error.what(), test.text);
        }
    }
}

TEST(GraphProvider, FetchesAttachmentsOnlyWhenTheMessageHasSome)
{
    for (const bool hasAttachments : {false, true}) {
        SCOPED_TRACE(hasAttachments);
        GraphFixture fixture;
        fixture.on("GET", "/me/messages/m1",
                   {200, Json{{"id", "m1"}, {"subject", "S"}, {"bodyPreview", "Preview"}, {"hasAttachments", hasAttachments},
                              {"body", {{"contentType", "html"}, {"content", "<p>x</p>"}}},
                              {"from", {{"emailAddress", {{"name", "Bob"}, {"address", "bob@x.test"}}}}}}.dump()});
        fixture.on("GET", "/me/messages/m1/attachments",
                   {200, R"({"value":[{"id":"a1","name":"n.pdf","contentType":"application/pdf","size":9}]})"});

        const MailMessage message = runTask(fixture.provider.fetchMessage("m1"));

        EXPECT_EQ(message.plainText, "Preview");
        EXPECT_EQ(message.html, "<p>x</p>");
        EXPECT_EQ(message.fromName, "Bob");
        if (!hasAttachments) {
            EXPECT_EQ(fixture.calls(), (std::vector<std::string>{"GET /me/messages/m1"}));
            EXPECT_TRUE(message.attachments.empty());
            continue;
        }
        EXPECT_EQ(fixture.graph.requests()[1].param("$select"), "id,name,contentType,size");
        EXPECT_NE(fixture.graph.requests()[1].target.find("?$select="), std::string::npos);
        EXPECT_EQ(message.attachments, (std::vector<MailAttachment>{{"a1", "n.pdf", QString("application/pdf"), 9}}));
    }
}

struct MoveCase {
    const char* name;
    std::function<QCoro::Task<>(GraphProvider&)> operation;
    std::string method;
    std::string path;
    std::string body;
};

TEST(GraphProvider, MailboxOperationsBecomeMovesAndUpdates)
{
    const std::vector<MoveCase> cases{
        {"read", [](GraphProvider& p) { return p.markRead("m1", true); }, "PATCH", "/me/messages/m1", R"({"isRead":true})"},
        {"unread", [](GraphProvider& p) { return p.markRead("m1", false); }, "PATCH", "/me/messages/m1", R"({"isRead":false})"},
        {"flag", [](GraphProvider& p) { return p.setStarred("m1", true); }, "PATCH", "/me/messages/m1",
         R"({"flag":{"flagStatus":"flagged"}})"},
        {"unflag", [](GraphProvider& p) { return p.setStarred("m1", false); }, "PATCH", "/me/messages/m1",
         R"({"flag":{"flagStatus":"notFlagged"}})"},
        {"move as given", [](GraphProvider& p) { return p.move("m1", "ARCHIVE"); }, "POST", "/me/messages/m1/move",
         R"({"destinationId":"ARCHIVE"})"},
        {"spam", [](GraphProvider& p) { return p.markSpam("m1"); }, "POST", "/me/messages/m1/move",
         R"({"destinationId":"junkemail"})"},
        {"restore", [](GraphProvider& p) { return p.restoreToInbox("m1", "TRASH", QString("<x>")); }, "POST",
         "/me/messages/m1/move", R"({"destinationId":"inbox"})"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        GraphFixture fixture;
        fixture.on(test.method, test.path, {200, R"({"id":"m1"})"});

        runTask(test.operation(fixture.provider));

        EXPECT_EQ(fixture.calls(), (std::vector<std::string>{test.method + " " + test.path}));
        EXPECT_EQ(fixture.graph.requests()[0].body, test.body);
        EXPECT_EQ(fixture.graph.requests()[0].contentType, "application/json");
    }
}

TEST(GraphProvider, DeletesIntoDeletedItemsFoundByNameOrByTheWellKnownName)
{
    const struct {
        const char* name;
        std::string folders;
        std::string destination;
    } cases[] = {
        {"display name", R"({"value":[{"id":"inbox-id","displayName":"Inbox"},{"id":"del-id","displayName":"Deleted Items"}]})",
         R"({"destinationId":"del-id"})"},
        {"localised", R"({"value":[{"id":"inbox-id","displayName":"Posteingang"},{"id":"del-id","displayName":"Gelöschte Elemente"}]})",
         R"({"destinationId":"deleteditems"})"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        GraphFixture fixture;
        fixture.on("GET", "/me/mailFolders", {200, test.folders});
        fixture.on("POST", "/me/messages/m1/move", {201, R"({"id":"m1-moved"})"});
        fixture.on("POST", "/me/messages/m2/move", {201, R"({"id":"m2-moved"})"});

        runTask(fixture.provider.deleteMessage("m1"));
        runTask(fixture.provider.deleteMessage("m2"));

        EXPECT_EQ(fixture.calls(), (std::vector<std::string>{"GET /me/mailFolders", "POST /me/messages/m1/move",
                                                             "POST /me/messages/m2/move"}));
        const auto requests = fixture.graph.requests();
        EXPECT_EQ(requests[0].param("$top"), "50");
        EXPECT_EQ(requests[1].body, test.destination);
        EXPECT_EQ(requests[2].body, test.destination);
    }
}

TEST(GraphProvider, AnswersGoThroughAServerCreatedDraft)
{
    const struct {
        DraftKind kind;
        const char* action;
    } cases[] = {{DraftKind::reply, "createReply"}, {DraftKind::replyAll, "createReplyAll"}, {DraftKind::forward, "createForward"}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.action);
        GraphFixture fixture;
        fixture.on("POST", std::string("/me/messages/orig/") + test.action, {201, R"({"id":"draft-1","isDraft":true})"});
        fixture.on("PATCH", "/me/messages/draft-1", {200, R"({"id":"draft-1"})"});
        fixture.on("POST", "/me/messages/draft-1/attachments", {201, R"({"id":"att"})"});
        fixture.on("POST", "/me/messages/draft-1/send", {202, ""});
        const DraftMessage draft{.to = {"bob@x.test"},
                                 .subject = QString("Re: Plans"),
                                 .text = "Sure.",
                                 .kind = test.kind,
                                 .inReplyTo = QString("orig"),
                                 .attachments = {{"a.txt", QByteArray("hey")}, {"b.txt", QByteArray("yo")}}};

        runTask(fixture.provider.send(draft));

        EXPECT_EQ(fixture.calls(), (std::vector<std::string>{std::string("POST /me/messages/orig/") + test.action,
                                                             "PATCH /me/messages/draft-1",
                                                             "POST /me/messages/draft-1/attachments",
                                                             "POST /me/messages/draft-1/attachments",
                                                             "POST /me/messages/draft-1/send"}));
        const auto requests = fixture.graph.requests();
        EXPECT_EQ(requests[0].body, "");
        EXPECT_EQ(requests[1].body, GraphCodec::buildDraftUpdate(draft).dump());
        EXPECT_EQ(requests[2].body,
                  R"({"@odata.type":"#microsoft.graph.fileAttachment","name":"a.txt","contentBytes":"aGV5"})");
        EXPECT_EQ(requests[3].body, R"({"@odata.type":"#microsoft.graph.fileAttachment","name":"b.txt","contentBytes":"eW8="})");
    }
}

TEST(GraphProvider, FreshMessagesAndAnswersWithoutTheOriginalGoThroughSendMail)
{
    for (const DraftKind kind : {DraftKind::fresh, DraftKind::reply}) {
        GraphFixture fixture;
        fixture.on("POST", "/me/sendMail", {202, ""});
        const DraftMessage draft{.to = {"bob@x.test"}, .text = "Hi", .kind = kind};

        runTask(fixture.provider.send(draft));

        EXPECT_EQ(fixture.calls(), (std::vector<std::string>{"POST /me/sendMail"}));
        EXPECT_EQ(fixture.graph.requests()[0].body, GraphCodec::buildSendPayload(draft).dump());
    }
}

TEST(GraphProvider, DownloadsAttachmentsFromStandardBase64)
{
    GraphFixture fixture;
    fixture.on("GET", "/me/messages/m1/attachments/a1", {200, R"({"id":"a1","name":"x","contentBytes":"/+8A/w=="})"});

    EXPECT_EQ(runTask(fixture.provider.downloadAttachment("m1", "a1")), QByteArray("\xff\xef\x00\xff", 4));
}

}  // namespace
}  // namespace fenro
