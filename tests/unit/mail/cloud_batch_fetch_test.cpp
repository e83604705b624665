// Many messages fetched at once from Gmail and Microsoft 365 through the
// services' batch endpoints, against in-process services that parse and
// answer batches the way the real ones document them.
#include "fakes/fake_gmail_service.h"
#include "fakes/fake_graph_service.h"
#include "mail/gmail/gmail_provider.h"
#include "mail/graph/graph_provider.h"
#include "mail/provider/provider_errors.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <optional>

namespace fenro {
namespace {

using test::runTask;
using namespace std::chrono_literals;

BearerJsonClient::TokenSource staticToken()
{
    return [](std::optional<QString>) -> QCoro::Task<QString> { co_return QStringLiteral("access-token"); };
}

std::vector<QString> idsOf(const std::vector<MailMessage>& messages)
{
    std::vector<QString> ids;
    for (const MailMessage& message : messages)
        ids.push_back(message.remoteId);
    return ids;
}

// "m<count>" down to "m1": newest first, as a listing hands them out.
std::vector<QString> newestFirst(int count)
{
    std::vector<QString> ids;
    for (int index = count; index >= 1; --index)
        ids.push_back(QStringLiteral("m%1").arg(index));
    return ids;
}

// A call refused inside a batch, by status and Retry-After.
struct Refusal {
    int status;
    // Empty means that the refusal carries no Retry-After, which leaves the wait to the client.
    std::optional<int> retryAfter;
    // How often the refusal is repeated before the call is answered; each one costs an extra call.
    int times;
};

struct GmailFixture {
    // Declared before the provider, whose initialiser needs the service's URL. Destruction runs in
    // reverse, so the provider is gone before the service it talks to.
    test::FakeGmailService service;
    GmailProvider provider{std::make_unique<GmailApi>(service.url(), staticToken())};
};

struct GraphFixture {
    // The order matters as in GmailFixture: the provider is built from this service's URL and
    // destroyed first.
    test::FakeGraphService service;
    GraphProvider provider{std::make_unique<GraphApi>(service.url(), staticToken())};
};

TEST(GmailBatchFetch, SeveralMessagesComeInOneBatchLeavingOutGoneOnesDraftsAndSpam)
{
    GmailFixture fixture;
    fixture.service.add({.id = "kept", .labels = {"SENT"}, .from = "me@gmail.test", .subject = "Mine"});
    fixture.service.add({.id = "draft", .labels = {"DRAFT"}, .from = "me@gmail.test", .subject = "Later"});
    fixture.service.add({.id = "junk", .labels = {"SPAM"}, .from = "x@spam.test", .subject = "Win"});

    const auto messages = runTask(fixture.provider.fetchMessages({"gone", "draft", "kept", "junk"}));

    ASSERT_EQ(idsOf(messages), std::vector<QString>{"kept"});
    EXPECT_EQ(messages[0].serverState.folder, QString("SENT"));
    EXPECT_EQ(messages[0].subject, "Mine");
    // Requests count HTTP round trips, calls count what the batch carries: four ids make one
    // request with four calls. The draft and the spam message are therefore left out only after
    // being asked for.
    EXPECT_EQ(fixture.service.requestCount(), 1);
    EXPECT_EQ(fixture.service.callCount(), 4);
}

struct BatchedFetch {
    int messages;
    int batches;
    int largestBatch;
};

// Fetching many messages of the service's mailbox: all come back in the
// order asked, in the expected batches, one batch in flight at a time.
template <typename Fixture>
void expectBatchedFetch(const BatchedFetch& expected)
{
    Fixture fixture;
    fixture.service.addInboxMessages(expected.messages);
    fixture.service.setLatency(50ms);

    const auto messages = runTask(fixture.provider.fetchMessages(newestFirst(expected.messages)));

    EXPECT_EQ(idsOf(messages), newestFirst(expected.messages));
    EXPECT_EQ(fixture.service.batchCount(), expected.batches);
    EXPECT_EQ(fixture.service.largestBatch(), expected.largestBatch);
    EXPECT_EQ(fixture.service.peakInFlight(), 1);
    EXPECT_EQ(fixture.service.limitRefusals(), 0);
}

TEST(GmailBatchFetch, ManyMessagesGoInBatchesOfAtMostFiftyOneAtATimeInTheOrderAsked)
{
    expectBatchedFetch<GmailFixture>({.messages = 120, .batches = 3, .largestBatch = 50});
}

TEST(GmailBatchFetch, CallsRefusedInsideABatchAreSentAgainUntilTheyAnswer)
{
    // The three cases cover a given wait, no stated wait and a wait of zero.
    for (const Refusal refusal : {Refusal{429, 1, 2}, Refusal{503, std::nullopt, 2}, Refusal{500, 0, 3}}) {
        SCOPED_TRACE(refusal.status);
        GmailFixture fixture;
        fixture.service.addInboxMessages(3);
        fixture.service.refuseCalls(1, refusal.times, refusal.status, refusal.retryAfter);

        const auto messages = runTask(fixture.provider.fetchMessages(newestFirst(3)), 30s);

        EXPECT_EQ(idsOf(messages), newestFirst(3));
        // Only the refused call is repeated. With 429 refused twice that makes 3 + 2 = 5 calls;
        // sending the whole batch again each time would make 9.
        EXPECT_EQ(fixture.service.callCount(), 3 + refusal.times);
    }
}

TEST(GmailBatchFetch, ACallRefusedForGoodFailsTheFetch)
{
    // Refused once for good, or throttled on every try.
    for (const Refusal refusal : {Refusal{403, std::nullopt, 1}, Refusal{429, 0, 10}}) {
        SCOPED_TRACE(refusal.status);
        GmailFixture fixture;
        fixture.service.addInboxMessages(2);
        fixture.service.refuseCalls(1, refusal.times, refusal.status, refusal.retryAfter);
        try {
            runTask(fixture.provider.fetchMessages(newestFirst(2)));
            ADD_FAILURE() << "no GmailApiException";
        } catch (const GmailApiException& error) {
            // The status comes from the refused call inside the batch, so a caller can tell a
            // refusal from throttling.
            EXPECT_EQ(error.statusCode(), refusal.status);
        }
    }
}

// Another client of the same user spends part of the quota: the service
// answers 403 userRateLimitExceeded, and every refused call is tried again
// after a back-off until it answers.
TEST(GmailBatchFetch, CallsOverTheUsersQuotaAreTriedAgainUntilTheyAnswer)
{
    GmailFixture fixture;
    fixture.service.addInboxMessages(120);
    fixture.service.setQuota(300, 1s);

    const auto messages = runTask(fixture.provider.fetchMessages(newestFirst(120)), 60s);

    EXPECT_EQ(idsOf(messages), newestFirst(120));
    EXPECT_GT(fixture.service.limitRefusals(), 0);
}

// A client that knows the quota spends it at the pace it allows and is
// never turned away.
TEST(GmailBatchFetch, FetchesAtThePaceOfTheUsersQuota)
{
    test::FakeGmailService service;
    service.addInboxMessages(120);
    service.setQuota(300, 1s);
    GmailProvider provider{std::make_unique<GmailApi>(service.url(), staticToken(),
                                                      GmailLimits{.quotaUnits = 300, .quotaWindow = 1s})};

    const auto messages = runTask(provider.fetchMessages(newestFirst(120)), 60s);

    EXPECT_EQ(idsOf(messages), newestFirst(120));
    EXPECT_EQ(service.limitRefusals(), 0);
}

TEST(GmailBatchService, RefusesMoreThanAHundredCallsInOneBatch)
{
    test::FakeGmailService service;
    // Tests the fake itself on both sides of its limit, since the provider tests rely on it to
    // turn down batches that are too large.
    for (const int calls : {100, 101}) {
        std::string body;
        for (int index = 0; index < calls; ++index)
            body += "--b\r\nContent-Type: application/http\r\nContent-ID: <" + std::to_string(index)
                    + ">\r\n\r\nGET /gmail/v1/users/me/profile\r\n\r\n";
        // The closing delimiter ends the multipart body; the parts before it only open with "--b".
        body += "--b--\r\n";
        httplib::Client client(service.url().toStdString());
        const auto answer =
            client.Post("/batch/gmail/v1", {{"Authorization", "Bearer t"}}, body, "multipart/mixed; boundary=b");

        // The result is empty when no HTTP answer arrived, so it is asserted before the status is
        // read.
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, calls <= 100 ? 200 : 400);
    }
}

TEST(GraphBatchFetch, SeveralMessagesComeInBatchesEachCallAskingForImmutableIds)
{
    GraphFixture fixture;
    fixture.service.add({.id = "m1", .from = "a@x.test", .subject = "Moved"});
    fixture.service.add({.id = "m2", .from = "b@x.test", .subject = "With file", .attachments = {"a.pdf"}});
    // Without immutable ids its id would have changed twice.
    fixture.service.moveTo("m1", "deleteditems");
    fixture.service.moveTo("m1", "archive");
    // Only batches sent from here on are counted, whatever happened before.
    const int before = fixture.service.batchCount();

    const auto messages = runTask(fixture.provider.fetchMessages({"m1", "gone", "m2"}));

    // The id unknown to the service drops out without failing the fetch, and the others keep the
    // order asked.
    ASSERT_EQ(idsOf(messages), (std::vector<QString>{"m1", "m2"}));
    EXPECT_EQ(messages[0].serverState.folder, QString("ARCHIVE"));
    EXPECT_TRUE(messages[0].attachments.empty());
    ASSERT_EQ(messages[1].attachments.size(), 1u);
    EXPECT_EQ(messages[1].attachments[0].filename, "a.pdf");
    // The messages, then the attachments of the one that has some.
    EXPECT_EQ(fixture.service.batchCount() - before, 2);
}

TEST(GraphBatchFetch, ManyMessagesGoInBatchesOfAtMostTwentyOneAtATimeInTheOrderAsked)
{
    expectBatchedFetch<GraphFixture>({.messages = 45, .batches = 3, .largestBatch = 20});
}

TEST(GraphBatchFetch, CallsRefusedInsideABatchAreSentAgainUntilTheyAnswer)
{
    for (const Refusal refusal : {Refusal{429, 1, 2}, Refusal{503, std::nullopt, 2}}) {
        SCOPED_TRACE(refusal.status);
        GraphFixture fixture;
        fixture.service.addInboxMessages(3);
        // An empty fetch first gets any calls out of the way that the provider makes besides those
        // for messages. They would otherwise be counted below or use up the refusals.
        runTask(fixture.provider.fetchMessages({}));
        const int before = fixture.service.callCount();
        fixture.service.refuseCalls(1, refusal.times, refusal.status, refusal.retryAfter);

        const auto messages = runTask(fixture.provider.fetchMessages(newestFirst(3)), 30s);

        EXPECT_EQ(idsOf(messages), newestFirst(3));
        // As with Gmail, only the refused call is repeated: 3 + 2 = 5 calls in both cases.
        EXPECT_EQ(fixture.service.callCount() - before, 3 + refusal.times);
    }
}

// Outlook serves four requests of a mailbox at once: many changes made at
// the same moment and a fetch running beside them stay within that.
TEST(GraphBatchFetch, NeverMoreThanFourRequestsOfTheMailboxAtOnce)
{
    GraphFixture fixture;
    fixture.service.addInboxMessages(60);
    fixture.service.setLatency(20ms);
    runTask(fixture.provider.fetchMessages({}));
    auto together = [&]() -> QCoro::Task<std::size_t> {
        std::vector<QCoro::Task<>> changes;
        for (int index = 1; index <= 10; ++index)
            changes.push_back(fixture.provider.markRead(QStringLiteral("m%1").arg(index), true));
        auto fetched = fixture.provider.fetchMessages(newestFirst(60));
        for (auto& change : changes)
            co_await std::move(change);
        co_return (co_await std::move(fetched)).size();
    };

    EXPECT_EQ(runTask(together(), 60s), 60u);
    EXPECT_EQ(fixture.service.limitRefusals(), 0);
    EXPECT_LE(fixture.service.peakInFlight(), 4);
}

// An attached message has no contentBytes: it opens, and can be forwarded,
// from its MIME content.
TEST(GraphBatchFetch, AnAttachedMessageOpensFromItsMimeContent)
{
    GraphFixture fixture;
    const std::string attached = "From: a@x.test\r\nSubject: Inside\r\n\r\nHello\r\n";
    fixture.service.add({.id = "m1", .from = "b@x.test", .subject = "Fwd", .attachedMessages = {attached}});

    const auto messages = runTask(fixture.provider.fetchMessages({"m1"}));
    ASSERT_EQ(messages.size(), 1u);
    ASSERT_EQ(messages[0].attachments.size(), 1u);

    EXPECT_EQ(runTask(fixture.provider.downloadAttachment("m1", messages[0].attachments[0].id)),
              QByteArray::fromStdString(attached));
}

TEST(GraphBatchService, RefusesMoreThanTwentyCallsInOneBatch)
{
    test::FakeGraphService service;
    // The last accepted size and the first refused one, again a check of the fake itself.
    for (const int calls : {20, 21}) {
        nlohmann::ordered_json requests = nlohmann::ordered_json::array();
        // Each list of pairs becomes one JSON object, with its index as the id that tells the
        // calls apart.
        for (int index = 0; index < calls; ++index)
            requests.push_back({{"id", std::to_string(index)}, {"method", "GET"}, {"url", "/me/mailFolders/inbox"}});
        httplib::Client client(service.url().toStdString());
        const auto answer = client.Post("/v1.0/$batch", {{"Authorization", "Bearer t"}},
                                        nlohmann::ordered_json{{"requests", requests}}.dump(), "application/json");

        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, calls <= 20 ? 200 : 400);
    }
}

}  // namespace
}  // namespace fenro
