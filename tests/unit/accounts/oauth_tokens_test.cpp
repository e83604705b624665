/*
 * Exercises token refreshing from the single HTTP exchange up to the mail providers that use its
 * result. The first tests run the two token clients against scripted endpoints and check the form
 * sent, the expiry computed and the exception chosen. The later ones go through
 * OAuthAccountProviders, which reads a refresh token from the keyring, trades it, caches the
 * access token per account and hands it to the Gmail or Graph provider. Answers scripted for one
 * path are used up in the order they were added, so receiving "g-2" means that one trade came
 * before. Expiry is exact because time moves only when a test advances the clock.
 */
#include "core/storage/secure_store.h"
#include "fakes/fake_secure_storage.h"
#include "fakes/manual_clock.h"
#include "fakes/scripted_http_service.h"
#include "services/signin/google_auth.h"
#include "services/signin/microsoft_auth.h"
#include "services/signin/oauth_account_providers.h"
#include "mail/provider/mail_provider.h"
#include "mail/provider/provider_errors.h"
#include "support/run_task.h"
#include "unit/accounts/oauth_peers.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

using namespace std::chrono_literals;
using test::runTask;

const std::string googleTokenPath = "/token";
// Must match the path the client posts to, because scripted answers are looked up by method and
// path. "common" is the tenant that takes both personal and work accounts.
const std::string microsoftTokenPath = "/common/oauth2/v2.0/token";

TEST(GoogleTokens, CountAsExpiredWithinAMinuteOfTheirEnd)
{
    test::ManualClock clock;
    // The offsets 59 and 61 lie on either side of the 60-second margin, and -5 is a token already
    // past its end.
    const auto expiringIn = [&clock](int seconds) { return GoogleTokens{.accessToken = "a", .expiresAt = clock.now().addSecs(seconds)}; };

    EXPECT_TRUE(expiringIn(59).isExpired(clock));
    EXPECT_FALSE(expiringIn(61).isExpired(clock));
    EXPECT_TRUE(expiringIn(-5).isExpired(clock));
}

// Each row fixes the exact body, so field order and escaping count. The refresh token holds "/"
// and "+" on purpose: they must arrive as %2F and %2B, since a bare "+" in a form is read as a
// space. An empty secret leaves the client_secret field out altogether.
TEST(GoogleAuth, PostsTheRefreshFormAndReadsTheTokens)
{
    const struct {
        const char* name;
        QString secret;
        std::string response;
        std::string form;
        // Seconds expected from now to expiry. An answer without expires_in counts as 3600, and
        // 120.9 is cut to 120, so a token is never kept longer than it was granted for.
        qint64 lifetime;
        // Empty when the answer has no refresh token, which tells the caller to keep the one it
        // has.
        std::optional<QString> refreshToken;
    } cases[] = {
        {"public client", "", R"({"access_token":"ya29.a","expires_in":3599,"scope":"s","token_type":"Bearer"})",
         "client_id=cid.apps&grant_type=refresh_token&refresh_token=1%2F%2Fr%2Bt", 3599, std::nullopt},
        {"with a client secret and a new refresh token, no lifetime", "s3cr=t",
         R"({"access_token":"ya29.b","refresh_token":"rotated","token_type":"Bearer"})",
         "client_id=cid.apps&client_secret=s3cr%3Dt&grant_type=refresh_token&refresh_token=1%2F%2Fr%2Bt", 3600, QString("rotated")},
        {"fractional lifetime", "", R"({"access_token":"ya29.c","expires_in":120.9})",
         "client_id=cid.apps&grant_type=refresh_token&refresh_token=1%2F%2Fr%2Bt", 120, std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        test::OAuthPeers fixture;
        fixture.google.on("POST", googleTokenPath, {200, test.response});
        // Built here rather than taken from the peers' accounts, because the client id and secret
        // vary by row.
        GoogleAuth auth(fixture.google.url(), "cid.apps", test.secret, fixture.clock);

        const GoogleTokens tokens = runTask(auth.refresh("1//r+t"));

        const auto request = fixture.google.requests().at(0);
        EXPECT_EQ(request.contentType, "application/x-www-form-urlencoded");
        EXPECT_EQ(request.body, test.form);
        // Equality can be exact: the clock does not move during the request.
        EXPECT_EQ(tokens.expiresAt, fixture.clock->now().addSecs(test.lifetime));
        EXPECT_EQ(tokens.refreshToken, test.refreshToken);
    }
}

TEST(MicrosoftAuth, AsksForTheMailScopesAtTheCommonTenant)
{
    test::OAuthPeers fixture;
    fixture.microsoft.on("POST", microsoftTokenPath, {200, R"({"token_type":"Bearer","access_token":"eyJ0","expires_in":4000})"});
    MicrosoftAuth auth(fixture.microsoft.url(), "ms-client", fixture.clock);

    const GoogleTokens tokens = runTask(auth.refresh("M.R3_BAY"));

    // Spaces between scopes must be sent as %20; the body is compared as plain text, so a "+"
    // would not match.
    EXPECT_EQ(fixture.microsoft.requests().at(0).body,
              "client_id=ms-client&grant_type=refresh_token&refresh_token=M.R3_BAY"
              "&scope=offline_access%20User.Read%20Mail.ReadWrite%20Mail.Send");
    // Compares the whole value, so this also checks that no refresh token is reported when the
    // answer had none.
    EXPECT_EQ(tokens, (GoogleTokens{.accessToken = "eyJ0", .expiresAt = fixture.clock->now().addSecs(4000)}));
}

// Success needs status 200 and an access token together: a 201 with complete tokens fails, and so
// does a 200 whose body is empty or lacks access_token. The 400 here blames the request and not
// the grant, so it stays an ordinary failed exchange.
TEST(GoogleAuth, AnythingButA200WithTokensIsAFailedExchange)
{
    const struct {
        int status;
        std::string body;
    } cases[] = {
        {201, R"({"access_token":"ya29.a","expires_in":3599})"},
        {400, R"({"error":"invalid_request","error_description":"Missing required parameter."})"},
        {200, ""},
        {200, R"({"token_type":"Bearer","expires_in":3599})"},
        {500, ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.status);
        test::OAuthPeers fixture;
        fixture.google.on("POST", googleTokenPath, {test.status, test.body});
        GoogleAuth auth(fixture.google.url(), "cid", "", fixture.clock);
        try {
            runTask(auth.refresh("r"));
            ADD_FAILURE() << "no GoogleAuthException";
        } catch (const GoogleAuthException& error) {
            // The number is the HTTP status even when that was 200, as in the rows where only the
            // body was unusable.
            EXPECT_EQ(error.text(), QStringLiteral("GoogleAuthException: Token exchange failed (%1).").arg(test.status));
        }
    }
}

// Google answers a revoked or expired refresh token with 400
// "invalid_grant"; the Microsoft identity platform with 400 "invalid_grant"
// or, when the person must act, "interaction_required".
TEST(OAuthTokenEndpoint, ARefusedGrantAsksForTheSignInAgain)
{
    // The status is the same 400 as for a malformed request, so the choice of SignInRefused rests
    // on the error code in the body.
    const struct {
        const char* provider;
        std::string body;
    } cases[] = {
        {"google", R"({"error":"invalid_grant","error_description":"Token has been expired or revoked."})"},
        {"microsoft", R"({"error":"invalid_grant","error_description":"AADSTS70008: The refresh token has expired."})"},
        {"microsoft", R"({"error":"interaction_required","error_description":"AADSTS50076: MFA required."})"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.body);
        test::OAuthPeers fixture;
        const bool microsoft = std::string(test.provider) == "microsoft";
        (microsoft ? fixture.microsoft : fixture.google)
            .on("POST", microsoft ? microsoftTokenPath : googleTokenPath, {400, test.body});
        GoogleAuth google(fixture.google.url(), "cid", "", fixture.clock);
        MicrosoftAuth microsoftAuth(fixture.microsoft.url(), "mid", fixture.clock);
        // Both branches need one common lvalue type. With one side cast to the base class the
        // other converts to it, so auth refers to the client itself and not to a copy.
        OAuthTokenClient& auth = microsoft ? static_cast<OAuthTokenClient&>(microsoftAuth) : google;

        EXPECT_THROW(runTask(auth.refresh("r")), SignInRefused);
    }
}

// The token cache and token source over scripted token endpoints.
struct AccountsFixture : test::OAuthPeers {
    // Queues three Google answers but one for Microsoft, so a test can follow up to three Google
    // trades by token name. The keyring holds one refresh token per account, under a prefix
    // followed by the address.
    AccountsFixture()
    {
        google.on("POST", googleTokenPath, {200, R"({"access_token":"g-1","expires_in":3600})"});
        google.on("POST", googleTokenPath, {200, R"({"access_token":"g-2","expires_in":3600})"});
        google.on("POST", googleTokenPath, {200, R"({"access_token":"g-3","expires_in":3600})"});
        microsoft.on("POST", microsoftTokenPath, {200, R"({"access_token":"m-1","expires_in":3600})"});
        storage->entries.insert("mail_oauth_me@gmail.test", "g-refresh");
        storage->entries.insert("mail_oauth_two@gmail.test", "g-refresh-2");
        storage->entries.insert("mail_oauth_me@outlook.test", "m-refresh");
    }

    // Runs one request for a token to its end, so consecutive calls never overlap; the sharing
    // test below starts its tasks itself for that reason.
    QString token(const QString& account, const QString& type = "gmail")
    {
        return runTask(accounts->freshAccessToken(account, type));
    }
};

TEST(OAuthAccountProviders, RefreshesOnlyWhenTheCachedTokenIsWithinAMinuteOfExpiry)
{
    AccountsFixture fixture;

    EXPECT_EQ(fixture.token("me@gmail.test"), "g-1");
    // 3539 of 3600 seconds have passed and 61 remain, just outside the margin, so the cached token
    // is still handed out.
    fixture.clock->advance(3600s - 61s);
    EXPECT_EQ(fixture.token("me@gmail.test"), "g-1");
    fixture.clock->advance(31s);  // 30 seconds left
    EXPECT_EQ(fixture.token("me@gmail.test"), "g-2");

    // Three calls but two trades: the middle one was answered from the cache.
    EXPECT_EQ(fixture.google.requests().size(), 2u);
    EXPECT_NE(fixture.google.requests()[0].body.find("refresh_token=g-refresh"), std::string::npos);
}

TEST(OAuthAccountProviders, KeepsAccountsApartAndAsksEachProvidersEndpoint)
{
    AccountsFixture fixture;

    EXPECT_EQ(fixture.token("me@gmail.test"), "g-1");
    EXPECT_EQ(fixture.token("me@outlook.test", "microsoft"), "m-1");
    EXPECT_EQ(fixture.token("two@gmail.test"), "g-2");
    // Still "g-1" after another Google account was served, so the cache holds a token for each
    // account and not just the latest one.
    EXPECT_EQ(fixture.token("me@gmail.test"), "g-1");
    // An account stored without a type is refreshed at Google.
    EXPECT_EQ(fixture.google.requests().size(), 2u);
    EXPECT_EQ(fixture.microsoft.requests().size(), 1u);
}

// The first answer replaces the refresh token and the second does not. A service may stop
// accepting the old token once it has issued a new one, so losing "r-2" would lock the account out
// at the next refresh.
TEST(OAuthAccountProviders, KeepsARotatedRefreshTokenBeforeHandingOutTheAccessToken)
{
    const struct {
        const char* account;
        const char* type;
        std::string path;
    } cases[] = {{"me@outlook.test", "microsoft", microsoftTokenPath}, {"me@gmail.test", "gmail", googleTokenPath}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.type);
        test::OAuthPeers peers;
        test::ScriptedHttpService& endpoint = QString(test.type) == "microsoft" ? peers.microsoft : peers.google;
        endpoint.on("POST", test.path, {200, R"({"access_token":"a-1","refresh_token":"r-2","expires_in":3600})"});
        endpoint.on("POST", test.path, {200, R"({"access_token":"a-2","expires_in":3600})"});
        const QString key = QString("mail_oauth_") + test.account;
        peers.storage->entries.insert(key, "r-1");

        EXPECT_EQ(runTask(peers.accounts->freshAccessToken(test.account, test.type)), "a-1");
        // The keyring already holds the new token when the first call returns, before anyone can
        // use the access token.
        EXPECT_EQ(peers.storage->entries.value(key), "r-2");
        // A full lifetime passes, so "a-1" is expired and the next call has to trade again.
        peers.clock->advance(3600s);
        EXPECT_EQ(runTask(peers.accounts->freshAccessToken(test.account, test.type)), "a-2");

        const auto requests = endpoint.requests();
        ASSERT_EQ(requests.size(), 2u);
        // The second trade must send the rotated token; sending "r-1" would mean that an old value
        // had been kept in memory.
        EXPECT_NE(requests[1].body.find("refresh_token=r-2"), std::string::npos);
        // An answer without a refresh token leaves the stored one alone.
        EXPECT_EQ(peers.storage->entries.value(key), "r-2");
    }
}

TEST(OAuthAccountProviders, WithoutAStoredRefreshTokenEveryRequestFails)
{
    AccountsFixture fixture;
    // Building a provider succeeds without credentials; the keyring's gap shows up only when a
    // request needs a token.
    const auto provider = fixture.accounts->providerFor("gone@gmail.test", "gmail");

    try {
        runTask(provider->markRead("m1", true));
        ADD_FAILURE() << "no GoogleAuthException";
    } catch (const GoogleAuthException& error) {
        EXPECT_EQ(error.message(), "No stored credentials for gone@gmail.test. Reconnect the account.");
    }
    // The failure comes before any traffic, neither to the mail service nor to the token endpoint.
    EXPECT_TRUE(fixture.gmail.requests().empty());
    EXPECT_TRUE(fixture.google.requests().empty());
}

TEST(OAuthAccountProviders, ARefusedRefreshTokenIsNotTradedAgainUntilANewOneIsStored)
{
    test::OAuthPeers peers;
    peers.google.on("POST", googleTokenPath, {400, R"({"error":"invalid_grant"})"});
    peers.google.on("POST", googleTokenPath, {200, R"({"access_token":"g-new","expires_in":3600})"});
    peers.storage->entries.insert("mail_oauth_me@gmail.test", "revoked");

    EXPECT_THROW(runTask(peers.accounts->freshAccessToken("me@gmail.test", "gmail")), SignInRefused);
    // Refused from memory. A second trade would have taken the queued 200 answer and returned
    // "g-new" instead of throwing.
    EXPECT_THROW(runTask(peers.accounts->freshAccessToken("me@gmail.test", "gmail")), SignInRefused);
    EXPECT_EQ(peers.google.requests().size(), 1u);

    // The person signs in again.
    peers.storage->entries.insert("mail_oauth_me@gmail.test", "fresh");
    // The keyring was changed directly, with no call that resets the provider. The remembered
    // refusal therefore has to belong to the refused token's value and not to the account.
    EXPECT_EQ(runTask(peers.accounts->freshAccessToken("me@gmail.test", "gmail")), "g-new");
    EXPECT_EQ(peers.google.requests().size(), 2u);
}

TEST(OAuthAccountProviders, WithoutAStoredRefreshTokenTheSignInIsRefused)
{
    AccountsFixture fixture;
    // A missing refresh token gives the same exception type as a revoked one, so a caller can ask
    // for a new sign-in in both cases.
    EXPECT_THROW(runTask(fixture.accounts->freshAccessToken("gone@gmail.test", "gmail")), SignInRefused);
}

// An access token revoked before its stated end is answered 401 by both
// services: one more request goes out with a renewed token, and no more.
TEST(OAuthAccountProviders, A401RenewsTheTokenOnceAndTriesAgain)
{
    // The first pass succeeds on the second attempt, the other is refused twice and must surface
    // the mail service's own exception.
    for (const bool stillRefused : {false, true}) {
        SCOPED_TRACE(stillRefused);
        AccountsFixture fixture;
        const std::string path = "/gmail/v1/users/me/messages/m1/trash";
        fixture.gmail.on("POST", path, {401, R"({"error":{"code":401,"message":"Invalid Credentials"}})"});
        fixture.gmail.on("POST", path, stillRefused ? test::CannedResponse{401, R"({"error":{"code":401}})"}
                                                    : test::CannedResponse{200, R"({"id":"m1"})"});
        const auto provider = fixture.accounts->providerFor("me@gmail.test", "gmail");

        if (stillRefused)
            EXPECT_THROW(runTask(provider->move("m1", "TRASH")), GmailApiException);
        else
            runTask(provider->move("m1", "TRASH"));

        const auto requests = fixture.gmail.requests();
        // Stops the test here if the count is wrong, because the lines below index both requests.
        // Two is also the upper limit when the second answer is again 401.
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests.at(0).authorization, "Bearer g-1");
        EXPECT_EQ(requests.at(1).authorization, "Bearer g-2");
        // The clock has not moved, so "g-1" still looks valid by its expiry. The renewal after a
        // 401 must therefore bypass the cache.
        EXPECT_EQ(fixture.google.requests().size(), 2u);
    }
}

TEST(OAuthAccountProviders, CallersAskingDuringATradeShareIt)
{
    AccountsFixture fixture;
    // Both calls are made before either is awaited. QCoro tasks run at once up to their first
    // suspension, so the second call arrives while the first one's trade is pending. The lambda is
    // kept in a variable because the coroutine uses its captures until it finishes.
    auto both = [&]() -> QCoro::Task<std::pair<QString, QString>> {
        auto first = fixture.accounts->freshAccessToken("me@gmail.test", "gmail");
        auto second = fixture.accounts->freshAccessToken("me@gmail.test", "gmail");
        QString a = co_await std::move(first);
        QString b = co_await std::move(second);
        co_return std::pair{a, b};
    };

    // Had each caller traded for itself, the second would have received "g-2".
    EXPECT_EQ(runTask(both()), (std::pair<QString, QString>{"g-1", "g-1"}));
    EXPECT_EQ(fixture.google.requests().size(), 1u);
}

TEST(OAuthAccountProviders, BuildsProvidersThatSendTheFreshToken)
{
    AccountsFixture fixture;
    fixture.gmail.on("POST", "/gmail/v1/users/me/messages/m1/trash", {200, R"({"id":"m1"})"});
    fixture.graph.on("POST", "/v1.0/me/messages/m2/move", {201, R"({"id":"m2"})"});

    // The provider is a temporary that lives to the end of the full expression, and runTask()
    // finishes the request within it.
    runTask(fixture.accounts->providerFor("me@gmail.test", "gmail")->move("m1", "TRASH"));
    runTask(fixture.accounts->providerFor("me@outlook.test", "microsoft")->markSpam("m2"));

    EXPECT_EQ(fixture.gmail.requests().at(0).authorization, "Bearer g-1");
    // Marking as spam reaches Graph as a move of the message, the path scripted above.
    EXPECT_EQ(fixture.graph.requests().at(0).path, "/v1.0/me/messages/m2/move");
    EXPECT_EQ(fixture.graph.requests().at(0).authorization, "Bearer m-1");
}

}  // namespace
}  // namespace fenro
