#include "fakes/gmail_upload.h"
#include "fakes/scripted_http_service.h"
#include "mail/gmail/gmail_codec.h"
#include "mail/gmail/gmail_provider.h"
#include "mail/graph/graph_provider.h"
#include "mail/provider/provider_errors.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::runTask;
using Json = nlohmann::ordered_json;

// The apostrophe and the angle brackets are deliberate: each service's query has to treat them
// differently.
const QString messageId = QStringLiteral("<a1'b@me.test>");

QCoro::Task<QString> token(std::optional<QString>)
{
    co_return QStringLiteral("token");
}

// Gmail's search finds a message by its Message-ID with the rfc822msgid
// operator (without angle brackets); messages.list leaves out the
// "messages" key when nothing matches.
TEST(SentMessageCheck, GmailSearchesTheSentMailForTheMessageId)
{
    for (const bool found : {true, false}) {
        test::ScriptedHttpService gmail;
        GmailProvider provider(std::make_unique<GmailApi>(gmail.url(), token));
        gmail.on("GET", "/gmail/v1/users/me/messages",
                 {200, found ? R"({"messages":[{"id":"s1","threadId":"t1"}],"resultSizeEstimate":1})"
                             : R"({"resultSizeEstimate":0})"});

        EXPECT_EQ(runTask(provider.hasSentMessage(messageId)), found);

        const auto requests = gmail.requests();
        // Not found by its Message-ID, the latest sent mail is read next.
        ASSERT_EQ(requests.size(), found ? 1u : 2u);
        EXPECT_EQ(requests[0].param("q"), "in:sent rfc822msgid:a1'b@me.test");
        EXPECT_EQ(requests[0].param("includeSpamTrash"), "true");
        if (!found) {
            EXPECT_EQ(requests[1].param("q"), "in:sent newer_than:7d");
        }
    }
}

// Outlook files the Sent Items copy a while after /send: the whole mailbox
// is searched, and only a message that is no longer a draft counts.
TEST(SentMessageCheck, GraphFiltersTheMailboxByInternetMessageId)
{
    const struct {
        const char* found;
        bool sent;
    } cases[] = {{R"({"value":[{"id":"AAMk1","isDraft":false}]})", true},
                 {R"({"value":[{"id":"AAMk1","isDraft":true}]})", false},
                 {R"({"value":[]})", false}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.found);
        test::ScriptedHttpService graph;
        GraphProvider provider(std::make_unique<GraphApi>(graph.url(), token));
        graph.on("GET", "/v1.0/me/messages", {200, test.found});

        EXPECT_EQ(runTask(provider.hasSentMessage(messageId)), test.sent);

        const auto requests = graph.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].param("$filter"), "internetMessageId eq '<a1''b@me.test>'");
    }
}

// When the service cannot answer, the check fails instead of saying "not
// sent", so that nothing is sent a second time on a guess.
TEST(SentMessageCheck, AFailedCheckIsRaisedNotAnsweredNo)
{
    test::ScriptedHttpService gmail;
    GmailProvider gmailProvider(std::make_unique<GmailApi>(gmail.url(), token));
    gmail.on("GET", "/gmail/v1/users/me/messages", {500, R"({"error":{"code":500,"message":"backend"}})"});
    test::ScriptedHttpService graph;
    GraphProvider graphProvider(std::make_unique<GraphApi>(graph.url(), token));
    graph.on("GET", "/v1.0/me/messages", {500, R"({"error":{"code":"x","message":"y"}})"});

    EXPECT_THROW(runTask(gmailProvider.hasSentMessage(messageId)), GmailApiException);
    EXPECT_THROW(runTask(graphProvider.hasSentMessage(messageId)), GraphApiException);
}

TEST(SentMessageCheck, TheMessageGoesOutWithTheDraftsMessageId)
{
    const DraftMessage draft{.to = {"bob@x.test"}, .text = "Hi", .rfcMessageId = messageId};

    test::ScriptedHttpService gmail;
    GmailProvider gmailProvider(std::make_unique<GmailApi>(gmail.url(), token));
    gmail.on("GET", "/gmail/v1/users/me/profile", {200, R"({"emailAddress":"me@gmail.test","historyId":"1"})"});
    gmail.on("POST", "/upload/gmail/v1/users/me/messages/send",
             {200, R"({"id":"s1","threadId":"t1","labelIds":["SENT"]})"});
    runTask(gmailProvider.send(draft));
    const QByteArray message = test::GmailUpload::of(gmail.requests().back()).message;
    EXPECT_TRUE(message.contains("\r\nMessage-ID: " + messageId.toUtf8() + "\r\n")) << message.constData();

    test::ScriptedHttpService graph;
    GraphProvider graphProvider(std::make_unique<GraphApi>(graph.url(), token));
    graph.on("GET", "/v1.0/me/messages", {200, R"({"value":[]})"});
    graph.on("POST", "/v1.0/me/messages", {201, R"({"id":"new-1","isDraft":true})"});
    graph.on("POST", "/v1.0/me/messages/new-1/send", {202, ""});
    runTask(graphProvider.send(draft));
    const auto requests = graph.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(Json::parse(requests[1].body).at("internetMessageId"), messageId.toStdString());
}

}  // namespace
}  // namespace fenro
