/*
 * Exercises a running platform server and its AI service over HTTP, through the application's own
 * client classes and, where a test needs the raw answer or a hand-written body, through plain
 * requests. The fixture reads the server's address from the environment and adds users through the
 * server's command line, so a test starts with an account that holds no data and 100 credits.
 * Signing in leaves a platform token in the client, which can be exchanged for a separate token
 * that the AI service takes. Refusals arrive as ApiException, and the tests compare their codes.
 * Coroutine calls go through runTask, which hands back the result or lets the exception through.
 */
#include "net/cancel_token.h"
#include "services/platform/api_exception.h"
#include "services/platform/platform_api.h"
#include "services/ai/intelligence_api.h"
#include "integration/platform_users.h"
#include "support/async_generators.h"
#include "support/run_task.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <gtest/gtest.h>
#include <httplib.h>

namespace fenro {
namespace {

using test::collect;
using test::runTask;
using Json = PlatformApi::Json;

// Runs against the fenro-platform that scripts/peers/40-platform.sh starts.
// Each test adds its own users, so tests never share data.
class PlatformServerTest : public testing::Test {
protected:
    // GTEST_SKIP in SetUp also keeps the test body from running, so no test gets as far as using
    // an empty address.
    void SetUp() override
    {
        platformUrl = qEnvironmentVariable("FENRO_TEST_PLATFORM_URL");
        if (platformUrl.isEmpty())
            GTEST_SKIP() << "fenro-platform is not running (start the tests with scripts/test)";
    }

    // A new user of the running server, signed in on a fresh client.
    std::unique_ptr<PlatformApi> signedInUser(QString* email = nullptr)
    {
        // The address goes out through `email` before the sign-in, so a test can compare it with
        // what the server reports or sign in with it again.
        const QString address = newUser();
        if (email)
            *email = address;
        auto api = std::make_unique<PlatformApi>(platformUrl);
        runTask(api->login("Fenro on linux", address, password));
        return api;
    }

    // The account is created with the fixture's `password`, the same one signedInUser signs in
    // with; the two must stay equal.
    QString newUser()
    {
        return test::addPlatformUser(qEnvironmentVariable("FENRO_TEST_PLATFORM_BIN"),
                                     qEnvironmentVariable("FENRO_TEST_PLATFORM_DB"), password);
    }

    // GET of a platform path with a client's token, as raw JSON.
    Json get(const PlatformApi& api, const QString& path)
    {
        // Goes around PlatformApi's own requests and borrows just its token, so the answer is seen
        // as the server sent it.
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(platformUrl + path));
        request.setRawHeader("Authorization", "Bearer " + api.token().value_or("").toUtf8());
        QNetworkReply* reply = network.get(request);
        QEventLoop loop;
        // The reply finishes through the event loop, which does not run between get() and exec(),
        // so connecting here cannot miss the signal.
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // deleteLater only schedules the deletion for a later event loop pass. The reply is
        // therefore still valid when its body is read on the next line.
        reply->deleteLater();
        // Answers wrap their payload in "data". at() throws when that member is absent, so such an
        // answer fails the test instead of passing as an empty list.
        return Json::parse(reply->readAll().toStdString()).at("data");
    }

    // Signs the client's device out, as a client of the platform's API would.
    void signOut(const PlatformApi& api)
    {
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(platformUrl + QStringLiteral("/api/v1/auth/logout")));
        request.setRawHeader("Authorization", "Bearer " + api.token().value_or("").toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply* reply = network.post(request, QByteArray("{}"));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        reply->deleteLater();
        // Reading the status after deleteLater is valid because no event loop has run since.
        // Without a response the attribute is empty, toInt() gives 0 and the check fails.
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    }

    // Turns a refusal into a value that EXPECT_EQ can compare and print. A call that goes through
    // yields "(succeeded)", which matches none of the expected codes; other exception types pass
    // through and fail the test.
    template <typename Call>
    QString apiErrorCode(Call call)
    {
        try {
            call();
        } catch (const ApiException& error) {
            return error.code();
        }
        return QStringLiteral("(succeeded)");
    }

    QString platformUrl;
    const QString password = QStringLiteral("correct horse battery");
};

TEST_F(PlatformServerTest, SignInAndAccountOverview)
{
    QString email;
    auto api = signedInUser(&email);
    EXPECT_TRUE(api->token().has_value());
    // "Test User" is the name addPlatformUser passes to add-user. The 100 is the starting credit
    // balance that the AI tests below count down from.
    EXPECT_EQ(runTask(api->me()), (AccountOverview{"Test User", email, "Development", 100}));

    PlatformApi stranger(platformUrl);
    try {
        runTask(stranger.login("Fenro on linux", email, "wrong password"));
        FAIL() << "signed in with a wrong password";
    } catch (const ApiException& error) {
        EXPECT_EQ(error.code(), "invalid_credentials");
        EXPECT_EQ(error.message(), "The e-mail address or password is not correct.");
    }
    // A refused sign-in must leave the client without a token, or later calls would carry one that
    // was never granted.
    EXPECT_FALSE(stranger.token().has_value());
    // An address without an account gets the same code as a wrong password, so the code does not
    // tell which addresses are registered.
    EXPECT_EQ(apiErrorCode([&] { runTask(stranger.login("d", "nobody@example.test", password)); }), "invalid_credentials");
}

TEST_F(PlatformServerTest, RejectsMissingAndUnknownTokens)
{
    PlatformApi api(platformUrl);
    EXPECT_EQ(apiErrorCode([&] { runTask(api.me()); }), "unauthenticated");
    api.setToken(QStringLiteral("not-a-token"));
    EXPECT_EQ(apiErrorCode([&] { runTask(api.me()); }), "unauthenticated");
    EXPECT_EQ(apiErrorCode([&] { runTask(api.composeActions()); }), "unauthenticated");
    EXPECT_EQ(apiErrorCode([&] { runTask(api.fetchVault()); }), "unauthenticated");
}

TEST_F(PlatformServerTest, ComposeActionsUpToTen)
{
    auto api = signedInUser();
    EXPECT_TRUE(runTask(api->composeActions()).empty());
    for (int i = 1; i <= 10; ++i) {
        const Json created = runTask(api->createComposeAction("Instruction " + QString::number(i), "Action " + QString::number(i)));
        EXPECT_EQ(created.at("name"), "Action " + std::to_string(i));
        EXPECT_TRUE(created.at("id").is_string());
    }
    // The ten actions from the loop fill the quota. The list read afterwards still has ten, so the
    // refused one was not stored, and it starts with the first one created.
    EXPECT_EQ(apiErrorCode([&] { runTask(api->createComposeAction("one more", "Eleventh")); }), "limit_reached");
    const auto actions = runTask(api->composeActions());
    ASSERT_EQ(actions.size(), 10u);
    EXPECT_EQ(actions.front().at("instruction"), "Instruction 1");
    // The quota is still full here, yet the code is "invalid_request" and not "limit_reached": an
    // empty instruction is refused before the quota counts.
    EXPECT_EQ(apiErrorCode([&] { runTask(api->createComposeAction("", "No instruction")); }), "invalid_request");
}

TEST_F(PlatformServerTest, SenderRulesAreStoredAndUpdated)
{
    auto api = signedInUser();
    const Json rule{{"account_ref", "ada@example.com"}, {"rule_type", "domain"}, {"normalized_value", "news.example"},
                    {"action", "accept"}};
    runTask(api->pushSenderRules({rule}));
    // Differs from `rule` in the action alone. The list read back holds one rule, so a second push
    // for the same account, type and value updates the stored rule instead of adding another.
    Json blocked = rule;
    blocked["action"] = "block";
    runTask(api->pushSenderRules({blocked}));
    EXPECT_EQ(get(*api, "/api/v1/sender-rules"), Json::array({blocked}));

    Json invalid = rule;
    invalid["rule_type"] = "everything";
    EXPECT_EQ(apiErrorCode([&] { runTask(api->pushSenderRules({invalid})); }), "invalid_request");
}

TEST_F(PlatformServerTest, VaultAndEntries)
{
    auto api = signedInUser();
    // Having no vault is a normal answer, a null vault with an empty entry list, and not an error.
    // Writing an entry does need a vault, as the next check shows.
    EXPECT_EQ(runTask(api->fetchVault()), (Json{{"vault", nullptr}, {"entries", Json::array()}}));
    EXPECT_EQ(apiErrorCode([&] { runTask(api->putVaultEntry("ai_key_openai", "blob")); }), "vault_not_found");

    runTask(api->createVault("kcv-1"));
    // The slash, colon and at sign in this id must come back unchanged, because entries are looked
    // up by id.
    runTask(api->putVaultEntry("mail_oauth_ada/x:y@example.com", "blob-a"));
    runTask(api->putVaultEntry("ai_key_openai", "blob-b"));
    // Writing to an existing id replaces its blob and keeps its place: the comparison below
    // depends on order and expects this entry first, now with "blob-a2".
    runTask(api->putVaultEntry("mail_oauth_ada/x:y@example.com", "blob-a2"));
    EXPECT_EQ(runTask(api->fetchVault()),
              (Json{{"vault", {{"kcv", "kcv-1"}, {"version", 1}}},
                    {"entries", {{{"id", "mail_oauth_ada/x:y@example.com"}, {"blob", "blob-a2"}}, {{"id", "ai_key_openai"}, {"blob", "blob-b"}}}}}));

    runTask(api->deleteVaultEntry("ai_key_openai"));
    EXPECT_EQ(runTask(api->fetchVault()).at("entries").size(), 1u);
    // A second device turning sync on must not wipe the vault: only an
    // explicit replace does, and it drops the entries sealed under the old key.
    EXPECT_EQ(apiErrorCode([&] { runTask(api->createVault("kcv-2")); }), "vault_exists");
    EXPECT_EQ(runTask(api->fetchVault()).at("vault").at("kcv"), "kcv-1");
    EXPECT_EQ(runTask(api->fetchVault()).at("entries").size(), 1u);
    httplib::Client client(platformUrl.toStdString());
    const httplib::Headers bearer{{"Authorization", "Bearer " + api->token()->toStdString()}};
    // The body is sent as written, so "replace" can be a string here. It must be refused with 400
    // and not be read as true, since a replace drops the stored entries.
    const auto notBoolean = client.Put("/api/v1/vault", bearer, R"({"kcv":"kcv-2","version":1,"replace":"yes"})",
                                       "application/json");
    ASSERT_TRUE(notBoolean);
    EXPECT_EQ(notBoolean->status, 400);
    const auto replaced = client.Put("/api/v1/vault", bearer, R"({"kcv":"kcv-2","version":1,"replace":true})",
                                     "application/json");
    // The result is empty when no response arrived, so it has to be checked before the status is
    // read through it.
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->status, 200) << replaced->body;
    EXPECT_EQ(runTask(api->fetchVault()), (Json{{"vault", {{"kcv", "kcv-2"}, {"version", 1}}}, {"entries", Json::array()}}));
    runTask(api->deleteVault());
    EXPECT_TRUE(runTask(api->fetchVault()).at("vault").is_null());
}

TEST_F(PlatformServerTest, NoUserReachesAnotherUsersData)
{
    auto ada = signedInUser();
    auto bob = signedInUser();
    runTask(ada->createComposeAction("Be brief", "Brief"));
    const Json rule{{"account_ref", "ada@example.com"}, {"rule_type", "address"}, {"normalized_value", "x@y.z"}, {"action", "block"}};
    runTask(ada->pushSenderRules({rule}));
    runTask(ada->createVault("ada-kcv"));
    runTask(ada->putVaultEntry("ai_key_openai", "ada-blob"));
    const Json adaVault = runTask(ada->fetchVault());

    EXPECT_TRUE(runTask(bob->composeActions()).empty());
    EXPECT_EQ(get(*bob, "/api/v1/sender-rules"), Json::array());
    EXPECT_TRUE(runTask(bob->fetchVault()).at("vault").is_null());
    // Bob's changes under Ada's entry ids and his own vault leave Ada's alone.
    runTask(bob->deleteVaultEntry("ai_key_openai"));
    // Bob has no vault yet, and both deletes still complete without an error. The write that
    // follows is refused although Ada holds an entry under the same id, so the lookup stays within
    // Bob's account.
    runTask(bob->deleteVault());
    EXPECT_EQ(apiErrorCode([&] { runTask(bob->putVaultEntry("ai_key_openai", "bob-blob")); }), "vault_not_found");
    runTask(bob->createVault("bob-kcv"));
    runTask(bob->putVaultEntry("ai_key_openai", "bob-blob"));
    // Same account, type and value as Ada's rule with the opposite action. If rules were matched
    // without regard to their owner, this would turn Ada's "block" into "accept".
    runTask(bob->pushSenderRules({Json{{"account_ref", "ada@example.com"}, {"rule_type", "address"},
                                       {"normalized_value", "x@y.z"}, {"action", "accept"}}}));
    runTask(bob->createComposeAction("Be long", "Long"));

    EXPECT_EQ(runTask(ada->fetchVault()), adaVault);
    EXPECT_EQ(get(*ada, "/api/v1/sender-rules"), Json::array({rule}));
    ASSERT_EQ(runTask(ada->composeActions()).size(), 1u);
    EXPECT_EQ(runTask(ada->composeActions()).front().at("name"), "Brief");
    EXPECT_EQ(runTask(ada->me()).creditBalance, 100);
}

TEST_F(PlatformServerTest, WritingAssistanceStreamsTheDevelopmentTransform)
{
    auto api = signedInUser();
    const IntelligenceToken token = runTask(api->intelligenceToken());
    EXPECT_FALSE(token.isExpired(QDateTime::currentDateTimeUtc()));
    IntelligenceApi intelligence(qEnvironmentVariable("FENRO_TEST_AI_URL"));

    const auto events = runTask(collect(intelligence.compose(token.token, CancelToken(), "Be brief", std::nullopt,
                                                             "hello  there. i am here")));
    // Started, at least one delta, usage and completed make four. This is an ASSERT because the
    // checks below index from the end of the list.
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events.front(), SseEvent(SseStarted{}));
    QString text;
    // The text may arrive in any number of pieces, so the deltas are joined before comparing.
    for (const SseEvent& event : events) {
        if (const auto* delta = std::get_if<SseDelta>(&event))
            text += delta->text;
    }
    // The input's double space is reduced to one, and "hello" and "i" gain capitals; the
    // instruction is echoed after a blank line.
    EXPECT_EQ(text, "Hello there. I am here\n\n[Development transform. Instruction: Be brief]");
    // The second-last event reports one credit spent, which takes the balance from 100 to the 99
    // checked below.
    EXPECT_EQ(events[events.size() - 2], SseEvent(SseUsage{1}));
    EXPECT_EQ(events.back(), SseEvent(SseCompleted{}));
    EXPECT_EQ(runTask(api->me()).creditBalance, 99);

    // The platform's own bearer token is not an AI service token.
    try {
        runTask(collect(intelligence.improveWriting(api->token().value_or(""), CancelToken(), std::nullopt, "text")));
        FAIL() << "the AI service accepted a platform token";
    } catch (const ApiException& error) {
        EXPECT_EQ(error.code(), "unauthenticated");
    }
}

// A token of the AI service is the device's: it stops working the moment its
// device signs out, not when it would have expired.
TEST_F(PlatformServerTest, AnAiTokenDiesWithItsDevicesSignOut)
{
    auto api = signedInUser();
    const QString token = runTask(api->intelligenceToken()).token;
    IntelligenceApi intelligence(qEnvironmentVariable("FENRO_TEST_AI_URL"));
    // Shows that the token works before the sign-out; without this, the refusal below could have
    // another cause.
    EXPECT_FALSE(runTask(collect(intelligence.improveWriting(token, CancelToken(), std::nullopt, "text"))).empty());

    signOut(*api);

    try {
        runTask(collect(intelligence.improveWriting(token, CancelToken(), std::nullopt, "text")));
        FAIL() << "the AI service accepted the token of a signed-out device";
    } catch (const ApiException& error) {
        EXPECT_EQ(error.code(), "unauthenticated");
    }
}

TEST_F(PlatformServerTest, AiRequestsSpendCreditsUntilNoneAreLeft)
{
    auto api = signedInUser();
    IntelligenceApi intelligence(qEnvironmentVariable("FENRO_TEST_AI_URL"));
    const QString token = runTask(api->intelligenceToken()).token;
    const PersonalProvider ownKey{.provider = "openai", .apiKey = "sk-test-key"};
    // A request with the user's own key costs nothing.
    auto personal = runTask(collect(intelligence.improveWriting(token, CancelToken(), ownKey, "text")));
    // Usage comes just before the closing event. Zero here agrees with the balance still being
    // 100.
    EXPECT_EQ(personal[personal.size() - 2], SseEvent(SseUsage{0}));
    EXPECT_EQ(runTask(api->me()).creditBalance, 100);

    // At one credit a request, 100 requests bring the balance from 100 to exactly 0, so the next
    // one without an own key is the first that cannot be paid.
    for (int request = 0; request < 100; ++request)
        runTask(collect(intelligence.improveWriting(token, CancelToken(), std::nullopt, "text")));
    EXPECT_EQ(runTask(api->me()).creditBalance, 0);
    try {
        runTask(collect(intelligence.improveWriting(token, CancelToken(), std::nullopt, "text")));
        FAIL() << "a request was served without credits";
    } catch (const ApiException& error) {
        EXPECT_EQ(error.code(), "insufficient_credits");
        EXPECT_EQ(error.message(), "You have no AI credits left.");
    }
    // An empty balance does not block a request that brings its own key, since that costs no
    // credits.
    EXPECT_NO_THROW(runTask(collect(intelligence.improveWriting(token, CancelToken(), ownKey, "text"))));
}

}  // namespace
}  // namespace fenro
