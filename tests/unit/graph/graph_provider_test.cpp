/*
 * Runs a GraphProvider against a scripted HTTP service and checks both what it returns and which
 * requests it sends. Each test builds a GraphFixture, scripts answers by method and path, runs one
 * or more provider operations through runTask, then inspects the recorded requests. Answers
 * scripted for the same method and path are handed out in the order they were added, which is how
 * paging, expiry and retries are played. Synchronization looks up the four tracked folders first,
 * so its delta requests start at index 4 of the recording, whereas the tests of mailbox operations
 * and sending find their first request at index 0.
 */
#include "parsers/format_exception.h"
#include "fakes/scripted_http_service.h"
#include "mail/graph/graph_codec.h"
#include "mail/graph/graph_provider.h"
#include "mail/provider/provider_errors.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::CannedResponse;
using test::runTask;
using Json = nlohmann::ordered_json;

// Scripted paths are given relative to this prefix: on() puts it in front and calls() cuts it off
// again.
const std::string base = "/v1.0";
const std::string immutableIds = R"(IdType="ImmutableId")";
// The order matters: the first synchronization test expects the folder look-ups, and then the
// delta requests, in this sequence.
const char* const trackedFolders[] = {"inbox", "sentitems", "deleteditems", "archive"};

std::string deltaPath(const std::string& folder)
{
    return "/me/mailFolders/" + folder + "/messages/delta";
}

// Compares the whole path, so neither the folder list at /me/mailFolders nor a delta path below a
// tracked folder counts as a look-up.
bool isFolderLookUp(const test::RecordedRequest& request)
{
    for (const char* folder : trackedFolders) {
        if (request.path == base + "/me/mailFolders/" + folder)
            return true;
    }
    return false;
}

// A Graph provider over a scripted Graph service whose tracked folders have
// the ids "F-<well-known name>" and hold 10 messages each; every request
// carries the bearer token "graph-token".
struct GraphFixture {
    // Must stay declared before the provider, whose initializer already calls graph.url(). Members
    // are built in declaration order and destroyed in reverse, so the service also outlives the
    // provider.
    test::ScriptedHttpService graph;
    GraphProvider provider{std::make_unique<GraphApi>(graph.url(), [](std::optional<QString>) -> QCoro::Task<QString> {
        co_return QStringLiteral("graph-token");
    })};

    GraphFixture()
    {
        // Four folders of 10 messages give the total of 40 that the progress checks expect.
        for (const char* folder : trackedFolders)
            on("GET", std::string("/me/mailFolders/") + folder,
               {200, Json{{"id", std::string("F-") + folder}, {"totalItemCount", 10}}.dump()});
    }

    void on(const std::string& method, const std::string& path, CannedResponse response)
    {
        graph.on(method, base + path, std::move(response));
    }
    // A delta page of `folder`: `more` makes it hand a next link, otherwise a
    // delta link.
    void onDelta(const std::string& folder, Json values, bool more = false)
    {
        // A page carries exactly one of the two links. For "inbox" with `more` set it is the next
        // link ending in "/me/mailFolders/inbox/messages/delta?$skiptoken=next"; without it, the
        // delta link ends in "?$deltatoken=inbox". Calling this twice for one folder queues two
        // pages, because the query is not part of the scripted path.
        Json page{{"value", std::move(values)}};
        page[more ? "@odata.nextLink" : "@odata.deltaLink"] = link(folder, more ? "$skiptoken=next" : "$deltatoken=" + folder);
        on("GET", deltaPath(folder), {200, page.dump()});
    }
    std::string link(const std::string& folder, const std::string& query) const
    {
        // Starts from the scripted service's own address, since the provider refuses to follow a
        // link that leads to another server.
        return graph.url().toStdString() + base + deltaPath(folder) + "?" + query;
    }
    // Every request but the look-ups of the tracked folders.
    std::vector<std::string> calls()
    {
        std::vector<std::string> relative;
        for (const auto& request : graph.requests()) {
            // Leaving out the look-ups lets tests state just the calls they are about. Indexes
            // into graph.requests() still count them, so positions in the two lists can differ.
            if (!isFolderLookUp(request))
                relative.push_back(request.method + " " + request.path.substr(base.size()));
        }
        return relative;
    }
    // A cursor whose every folder continues at its delta link.
    SyncCursorData settled() const
    {
        // Equals the state after a finished listing: a delta link for every tracked folder and 40
        // messages counted, which matches the 4 x 10 the fixture reports. Passing it to
        // synchronize() therefore tests an incremental step instead of a first one.
        SyncCursorData cursor;
        for (const char* folder : trackedFolders)
            cursor.values["folderLinks"][folder] = link(folder, std::string("$deltatoken=") + folder);
        cursor.values["listed"] = 40;
        return cursor;
    }
};

TEST(GraphProvider, AFirstStepListsEveryTrackedFolderByDeltaAFewPagesAtATime)
{
    GraphFixture fixture;
    // The brace levels read as an array, then an object, then a key with its value. An empty page
    // needs Json::array(), because empty braces would make a JSON null. Both inbox pages have a
    // next link, so the folder is still unfinished when the step ends.
    fixture.onDelta("inbox", {{{"id", "i1"}, {"isRead", false}}}, true);
    fixture.onDelta("inbox", {{{"id", "i2"}}}, true);
    fixture.onDelta("sentitems", {{{"id", "s1"}}});
    fixture.onDelta("deleteditems", Json::array());
    fixture.onDelta("archive", {{{"id", "a1"}}, {{"id", "i1"}}});

    const SyncResult result = runTask(fixture.provider.synchronize({}));

    const auto requests = fixture.graph.requests();
    std::vector<std::string> lookUps;
    for (const auto& request : requests) {
        EXPECT_NE(request.prefer.find(immutableIds), std::string::npos) << request.path;
        EXPECT_EQ(request.authorization, "Bearer graph-token");
        if (isFolderLookUp(request)) {
            lookUps.push_back(request.path.substr(base.size()));
            EXPECT_EQ(request.param("$select"), "id,totalItemCount");
        } else if (request.params.count("$select")) {
            // Checked only where present, because a request that follows a next link takes its
            // query from that link.
            EXPECT_EQ(request.param("$select"), "isRead,flag,parentFolderId");
        }
        if (!isFolderLookUp(request)) {
            EXPECT_NE(request.prefer.find("odata.maxpagesize=100"), std::string::npos);
        }
    }
    EXPECT_EQ(lookUps, (std::vector<std::string>{"/me/mailFolders/inbox", "/me/mailFolders/sentitems",
                                                 "/me/mailFolders/deleteditems", "/me/mailFolders/archive"}));
    EXPECT_EQ(fixture.calls(), (std::vector<std::string>{"GET " + deltaPath("inbox"), "GET " + deltaPath("inbox"),
                                                         "GET " + deltaPath("sentitems"), "GET " + deltaPath("deleteditems"),
                                                         "GET " + deltaPath("archive")}));
    // Indexes 0 to 3 are the folder look-ups and 4 is the first inbox page, so 5 is the request
    // that follows the next link.
    EXPECT_EQ(requests[5].param("$skiptoken"), "next");
    // The five listed messages give four ids: i1 turns up in both inbox and archive but is
    // reported once. The progress of 4 out of 40 counts it once too.
    EXPECT_EQ(result.changedIds, (std::vector<QString>{"i1", "i2", "s1", "a1"}));
    EXPECT_TRUE(result.hasMore);
    EXPECT_EQ(result.progress, (SyncProgress{.stored = 4, .total = 40}));
    const Json& links = result.cursor.values.at("folderLinks");
    // Inbox stays at its next link, which is why hasMore is true and where the following step
    // resumes. Archive has finished and keeps a delta link.
    EXPECT_EQ(links.at("inbox"), fixture.link("inbox", "$skiptoken=next"));
    EXPECT_EQ(links.at("archive"), fixture.link("archive", "$deltatoken=archive"));
}

TEST(GraphProvider, AMessageMovedBetweenTrackedFoldersChangesFolderAndOnlyOneGoneEverywhereIsRemoved)
{
    GraphFixture fixture;
    const auto removed = [](const char* id) { return Json{{"id", id}, {"@removed", {{"reason", "deleted"}}}}; };
    // A removal from one folder does not yet say that the message is gone, so the four ids end
    // differently. "moved" is listed by archive in the same step and counts as changed. The others
    // are looked up one by one: "gone" answers 404 and "junked" sits in an untracked folder, so
    // both are removed, while "archivedLater" is found in archive and only gets a new folder.
    fixture.onDelta("inbox", {removed("moved"), removed("gone"), removed("junked"), removed("archivedLater")});
    fixture.onDelta("sentitems", Json::array());
    fixture.onDelta("deleteditems", Json::array());
    fixture.onDelta("archive", {{{"id", "moved"}, {"parentFolderId", "F-archive"}}});
    fixture.on("GET", "/me/messages/gone", {404, R"({"error":{"code":"ErrorItemNotFound","message":"Not found."}})"});
    fixture.on("GET", "/me/messages/junked", {200, R"({"id":"junked","parentFolderId":"F-junkemail"})"});
    fixture.on("GET", "/me/messages/archivedLater", {200, R"({"id":"archivedLater","parentFolderId":"F-archive"})"});

    const SyncResult result = runTask(fixture.provider.synchronize(fixture.settled()));

    EXPECT_EQ(fixture.graph.requests()[4].param("$deltatoken"), "inbox");
    for (const auto& request : fixture.graph.requests()) {
        if (request.path == base + "/me/messages/gone") {
            EXPECT_EQ(request.param("$select"), "parentFolderId");
        }
    }
    EXPECT_EQ(result.changedIds, std::vector<QString>{"moved"});
    EXPECT_EQ(result.removedIds, (std::vector<QString>{"gone", "junked"}));
    // Only the folder is set. The look-up asks for nothing but parentFolderId, so the read and
    // starred states stay unset.
    EXPECT_EQ(result.stateChanges,
              (std::vector<ServerStateChange>{{.remoteId = "archivedLater", .state = {.folder = QString("ARCHIVE")}}}));
    EXPECT_FALSE(result.reset);
    EXPECT_FALSE(result.hasMore);
    // The count stays at 40 although the step reports a changed id.
    EXPECT_EQ(result.progress, (SyncProgress{.stored = 40, .total = 40}));
}

TEST(GraphProvider, AnExpiredFolderDeltaListsThatFolderAgainWithoutWipingTheAccount)
{
    GraphFixture fixture;
    // The first inbox request uses the stored delta link and gets 410; the second gets a normal
    // page. The expiry thus stays within one folder, and the other three go on from their own
    // links.
    fixture.on("GET", deltaPath("inbox"), {410, R"({"error":{"code":"SyncStateNotFound","message":"The sync state is gone."}})"});
    fixture.onDelta("inbox", {{{"id", "i1"}}});
    fixture.onDelta("sentitems", Json::array());
    fixture.onDelta("deleteditems", Json::array());
    fixture.onDelta("archive", Json::array());

    const SyncResult result = runTask(fixture.provider.synchronize(fixture.settled()));

    const auto calls = fixture.calls();
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 2), (std::vector<std::string>(2, "GET " + deltaPath("inbox"))));
    // Index 5 is the repeated inbox request, after four look-ups and the 410. Its $select shows
    // that it starts a new listing, as the stored link carries only a $deltatoken.
    EXPECT_EQ(fixture.graph.requests()[5].param("$select"), "isRead,flag,parentFolderId");
    EXPECT_FALSE(result.reset);
    EXPECT_EQ(result.changedIds, std::vector<QString>{"i1"});
    EXPECT_EQ(result.cursor.values.at("folderLinks").at("inbox"), fixture.link("inbox", "$deltatoken=inbox"));
}

TEST(GraphProvider, AFetchedMessageReportsItsReadFlagFolderAndConversation)
{
    const struct {
        const char* name;
        Json state;
        ServerMessageState expected;
    } cases[] = {
        {"read and flagged in sent", {{"isRead", true}, {"flag", {{"flagStatus", "flagged"}}}, {"parentFolderId", "F-sentitems"}},
         {.isRead = true, .isStarred = true, .folder = QString("SENT")}},
        {"unread in archive", {{"isRead", false}, {"flag", {{"flagStatus", "notFlagged"}}}, {"parentFolderId", "F-archive"}},
         {.isRead = false, .isStarred = false, .folder = QString("ARCHIVE")}},
        {"in an untracked folder", {{"isRead", true}, {"parentFolderId", "F-other"}}, {.isRead = true}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        GraphFixture fixture;
        Json message{{"id", "m1"}, {"conversationId", "conv-1"}, {"subject", "S"}};
        // Merges the keys of the case into the common message, so each case lists only the state
        // it is about.
        message.update(test.state);
        fixture.on("GET", "/me/messages/m1", {200, message.dump()});

        const MailMessage fetched = runTask(fixture.provider.fetchMessage("m1"));

        EXPECT_EQ(fetched.threadId, QString("conv-1"));
        EXPECT_EQ(fetched.serverState, test.expected);
    }
}

TEST(GraphProvider, ALinkToAnotherServerIsNeverGivenTheToken)
{
    GraphFixture fixture;
    // Every Graph request carries the bearer token, so following this link would hand the token to
    // another host. The step must fail before any further request, which the single recorded call
    // confirms; the remaining folders are not asked either.
    fixture.on("GET", deltaPath("inbox"), {200, R"({"@odata.nextLink":"https://elsewhere.test/v1.0/steal","value":[]})"});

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
        {500, "", "GraphApiException(500): Graph request failed"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.status);
        GraphFixture fixture;
        fixture.on("PATCH", "/me/messages/m1", {test.status, test.body});
        try {
            runTask(fixture.provider.markRead("m1", true));
            // Without this, a call that returns normally would let the case pass unnoticed.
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
        // Scripted in both rounds, so that a needless listing would get a valid answer and show up
        // in calls() as an extra entry.
        fixture.on("GET", "/me/messages/m1/attachments",
                   {200, R"({"value":[{"id":"a1","name":"n.pdf","contentType":"application/pdf","size":9}]})"});

        const MailMessage message = runTask(fixture.provider.fetchMessage("m1"));

        // The body is HTML only, so the plain text comes from the preview.
        EXPECT_EQ(message.plainText, "Preview");
        EXPECT_EQ(message.html, "<p>x</p>");
        EXPECT_EQ(message.fromName, "Bob");
        if (!hasAttachments) {
            EXPECT_EQ(fixture.calls(), (std::vector<std::string>{"GET /me/messages/m1"}));
            EXPECT_TRUE(message.attachments.empty());
            continue;
        }
        const auto listing = fixture.graph.requests().back();
        EXPECT_EQ(listing.param("$select"), "id,name,contentType,size");
        // Looks at the raw target, to pin that the dollar sign is sent unescaped.
        EXPECT_NE(listing.target.find("?$select="), std::string::npos);
        EXPECT_EQ(message.attachments, (std::vector<MailAttachment>{{"a1", "n.pdf", QString("application/pdf"), 9}}));
    }
}

// One row of the table below: the provider call to run and the single request it must lead to,
// with the path relative to the base prefix and the body as exact JSON text.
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
        {"archive", [](GraphProvider& p) { return p.move("m1", "ARCHIVE"); }, "POST", "/me/messages/m1/move",
         R"({"destinationId":"archive"})"},
        {"folder id as given", [](GraphProvider& p) { return p.move("m1", "AAMkF-7"); }, "POST", "/me/messages/m1/move",
         R"({"destinationId":"AAMkF-7"})"},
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
        // Reading index 0 of the full recording also shows that no folder look-up precedes the
        // operation. The Prefer header must equal the id preference exactly, without the page size
        // that delta requests add.
        EXPECT_EQ(fixture.graph.requests()[0].body, test.body);
        EXPECT_EQ(fixture.graph.requests()[0].contentType, "application/json");
        EXPECT_EQ(fixture.graph.requests()[0].prefer, immutableIds);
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
        // The second deletion shows that the destination is remembered: the folder list is
        // requested once for both messages, also when the search by name found nothing.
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
    // The three kinds differ only in the action that creates the draft. After that the id from the
    // answer, "draft-1", addresses every further request, and sending comes last because the draft
    // must have its content and both attachments by then.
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
        // The create action is posted without a body; recipients, subject and text follow in the
        // PATCH.
        EXPECT_EQ(requests[0].body, "");
        EXPECT_EQ(requests[1].body, GraphCodec::buildDraftUpdate(draft).dump());
        // Contents travel as Base64: the three bytes of "hey" become "aGV5", and the two bytes of
        // "yo" need padding and become "eW8=".
        EXPECT_EQ(requests[2].body,
                  R"({"@odata.type":"#microsoft.graph.fileAttachment","name":"a.txt","contentBytes":"aGV5"})");
        EXPECT_EQ(requests[3].body, R"({"@odata.type":"#microsoft.graph.fileAttachment","name":"b.txt","contentBytes":"eW8="})");
    }
}

TEST(GraphProvider, AFailedAnswerDeletesItsDraftSoARetryLeavesNoSecond)
{
    GraphFixture fixture;
    // Two answers are queued for the same path, so the first attempt works on draft-1 and the
    // retry on draft-2.
    fixture.on("POST", "/me/messages/orig/createReply", {201, R"({"id":"draft-1","isDraft":true})"});
    fixture.on("POST", "/me/messages/orig/createReply", {201, R"({"id":"draft-2","isDraft":true})"});
    fixture.on("PATCH", "/me/messages/draft-1", {200, R"({"id":"draft-1"})"});
    fixture.on("PATCH", "/me/messages/draft-2", {200, R"({"id":"draft-2"})"});
    fixture.on("POST", "/me/messages/draft-1/attachments", {413, R"({"error":{"code":"ErrorMessageSizeExceeded","message":"Too large."}})"});
    fixture.on("POST", "/me/messages/draft-2/attachments", {201, R"({"id":"att"})"});
    fixture.on("DELETE", "/me/messages/draft-1", {204, ""});
    fixture.on("POST", "/me/messages/draft-2/send", {202, ""});
    const DraftMessage draft{.to = {"bob@x.test"}, .text = "Sure.", .kind = DraftKind::reply, .inReplyTo = QString("orig"),
                             .attachments = {{"a.txt", QByteArray("hey")}}};

    // The failed upload must still reach the caller as a GraphApiException after the DELETE has
    // removed draft-1. The retry then starts from the create action and does not touch the old
    // draft.
    EXPECT_THROW(runTask(fixture.provider.send(draft)), GraphApiException);
    runTask(fixture.provider.send(draft));

    EXPECT_EQ(fixture.calls(), (std::vector<std::string>{
                                   "POST /me/messages/orig/createReply", "PATCH /me/messages/draft-1",
                                   "POST /me/messages/draft-1/attachments", "DELETE /me/messages/draft-1",
                                   "POST /me/messages/orig/createReply", "PATCH /me/messages/draft-2",
                                   "POST /me/messages/draft-2/attachments", "POST /me/messages/draft-2/send"}));
}

TEST(GraphProvider, FreshMessagesAndAnswersWithoutTheOriginalGoThroughANewDraft)
{
    // A reply without inReplyTo has no original to answer, so it takes the same route as a fresh
    // message: one POST that already holds the whole content, then the send, with no PATCH in
    // between.
    for (const DraftKind kind : {DraftKind::fresh, DraftKind::reply}) {
        GraphFixture fixture;
        fixture.on("POST", "/me/messages", {201, R"({"id":"new-1","isDraft":true})"});
        fixture.on("POST", "/me/messages/new-1/send", {202, ""});
        const DraftMessage draft{.to = {"bob@x.test"}, .text = "Hi", .kind = kind};

        runTask(fixture.provider.send(draft));

        EXPECT_EQ(fixture.calls(), (std::vector<std::string>{"POST /me/messages", "POST /me/messages/new-1/send"}));
        EXPECT_EQ(fixture.graph.requests()[0].body, GraphCodec::buildNewDraft(draft).dump());
    }
}

// An answer to a message deleted from the server meanwhile goes out as a
// message of its own instead of failing at every flush.
TEST(GraphProvider, AnAnswerToAMessageGoneFromTheServerGoesOutAsANewMessage)
{
    GraphFixture fixture;
    // The 404 comes before any draft exists, so there is nothing to delete and the fallback starts
    // directly with a new draft.
    fixture.on("POST", "/me/messages/orig/createReply",
               {404, R"({"error":{"code":"ErrorItemNotFound","message":"The specified object was not found in the store."}})"});
    fixture.on("POST", "/me/messages", {201, R"({"id":"new-1","isDraft":true})"});
    fixture.on("POST", "/me/messages/new-1/send", {202, ""});
    const DraftMessage draft{.to = {"bob@x.test"}, .subject = QString("Re: Plans"), .text = "Sure.",
                             .kind = DraftKind::reply, .inReplyTo = QString("orig")};

    runTask(fixture.provider.send(draft));

    EXPECT_EQ(fixture.calls(), (std::vector<std::string>{"POST /me/messages/orig/createReply", "POST /me/messages",
                                                         "POST /me/messages/new-1/send"}));
}

TEST(GraphProvider, DownloadsAttachmentsFromStandardBase64)
{
    GraphFixture fixture;
    // The sample contains "+" and "/", which the URL-safe alphabet replaces by "-" and "_", so
    // decoding with the wrong variant would show. It stands for the bytes ff ef 00 ff.
    fixture.on("GET", "/me/messages/m1/attachments/a1", {200, R"({"id":"a1","name":"x","contentBytes":"/+8A/w=="})"});

    // The explicit length of 4 is needed because of the zero byte; without it the expected array
    // would end after two bytes.
    EXPECT_EQ(runTask(fixture.provider.downloadAttachment("m1", "a1")), QByteArray("\xff\xef\x00\xff", 4));
}

}  // namespace
}  // namespace fenro
