/*
 * Runs the whole browser sign-in against local servers: a consent page, two token endpoints and
 * two mail services, with a fake keyring and a clock moved by hand. connect() opens the consent
 * URL through the launcher, which loads it over HTTP and follows the redirect back to a loopback
 * address. The code that arrives there is traded at the token endpoint, the access token is used
 * to ask the mail service whose account it is, and the refresh token lands in the keyring under
 * that address. Tests alter a part of the fixture before connect() and afterwards read what the
 * servers and the keyring recorded.
 */
#include "core/storage/secure_store.h"
#include "fakes/fake_secure_storage.h"
#include "fakes/manual_clock.h"
#include "fakes/scripted_http_service.h"
#include "services/signin/google_auth.h"
#include "services/signin/microsoft_auth.h"
#include "services/signin/oauth_sign_in.h"
#include "services/signin/oauth_sign_in_exception.h"
#include "support/local_http_server.h"
#include "support/run_task.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <mutex>

namespace fenro {
namespace {

using namespace std::chrono_literals;
using test::runTask;

// The providers' consent page: records what it was asked and sends the
// browser back to the redirect address with a code, or with `error`.
class FakeConsentPage {
public:
    FakeConsentPage()
    {
        // The HTTP library runs handlers on its own threads, so params_ is written here under the
        // same mutex that param() takes on the test's thread.
        server_.routes().Get("/authorize", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            params_ = {request.params.begin(), request.params.end()};
            // The state is echoed decoded and not escaped again, so this works for states made of
            // URL-safe characters. The "?" likewise needs a redirect address that has no query of
            // its own.
            std::string location = request.get_param_value("redirect_uri") + "?state=" + request.get_param_value("state");
            // An answer carries either a code or an error, never both; the state is sent back in
            // both cases.
            location += error.empty() ? "&code=auth-code-1&scope=granted" : "&error=" + error;
            response.set_redirect(location);
        });
        server_.start();
    }

    QString url() const { return server_.url() + "/authorize"; }
    // Gives an empty string for a parameter that was not sent, so a test comparing with a
    // non-empty value fails instead of throwing.
    std::string param(const std::string& name)
    {
        std::lock_guard lock(mutex_);
        const auto found = params_.find(name);
        return found == params_.end() ? std::string() : found->second;
    }

    // Set this before connect(): the handler reads it on the server's thread while the page is
    // being served.
    std::string error;

private:
    test::LocalHttpServer server_;
    std::mutex mutex_;
    std::multimap<std::string, std::string> params_;
};

// Plays the user's browser: loads every page it is asked to open and follows
// the redirects, optionally visiting other addresses first.
class PlayingBrowser final : public UrlLauncher {
public:
    // Only starts the loads; they progress on the event loop that runTask() or drainEvents()
    // turns. No redirect policy is set, so following the consent page's redirect relies on the Qt
    // default. A closed browser still returns true, because the launch itself succeeded and only
    // the answer is missing.
    bool open(const QUrl& url) override
    {
        opened.push_back(url);
        if (!present)
            return true;
        // Detours go out first, and the real answer needs an extra hop through the consent page,
        // so they normally reach the redirect address before it.
        for (const QUrl& detour : detours(url))
            network_.get(QNetworkRequest(detour));
        network_.get(QNetworkRequest(url));
        return true;
    }

    std::vector<QUrl> opened;
    // False: the user closed the browser without signing in.
    bool present = true;
    // Receives the consent URL because the redirect address inside it is known only once connect()
    // has run.
    std::function<std::vector<QUrl>(const QUrl&)> detours = [](const QUrl&) { return std::vector<QUrl>{}; };

private:
    QNetworkAccessManager network_;
};

// One manual clock serves both the token clients and the sign-in's timers, so advancing it also
// moves the time limit of a waiting connect().
struct SignInFixture {
    FakeConsentPage consent;
    test::ScriptedHttpService google;
    test::ScriptedHttpService microsoft;
    test::ScriptedHttpService gmail;
    test::ScriptedHttpService graph;
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
    std::shared_ptr<PlayingBrowser> browser = std::make_shared<PlayingBrowser>();
    std::shared_ptr<test::FakeSecureStorage> storage = std::make_shared<test::FakeSecureStorage>();
    // Declared last so that it is destroyed first, while the servers, browser and clock it was
    // built with still exist.
    std::unique_ptr<OAuthSignIn> signIn;

    // The argument reaches only the OAuthClient used for the consent step; the GoogleAuth that
    // trades the code keeps its own fixed id. An empty string makes a fixture in which Google
    // cannot be connected.
    explicit SignInFixture(QString googleClientId = "g-client")
    {
        OAuthClient googleClient = OAuthSignIn::googleClient(
            std::make_shared<GoogleAuth>(google.url(), "g-client", "desktop-secret", clock), gmail.url(), googleClientId);
        // Overwritten after the factory call so that the browser goes to the local consent page;
        // every other field stays as the factory set it.
        googleClient.authorizeUrl = consent.url();
        OAuthClient microsoftClient =
            OAuthSignIn::microsoftClient(std::make_shared<MicrosoftAuth>(microsoft.url(), "m-client", clock), graph.url(),
                                         "m-client");
        microsoftClient.authorizeUrl = consent.url();
        signIn = std::make_unique<OAuthSignIn>(OAuthSignIn::Services{
            .launcher = browser,
            .secrets = std::make_shared<SecureStore>(storage),
            .timers = clock,
            .google = googleClient,
            .microsoft = microsoftClient,
        });
        google.on("POST", "/token", {200, R"({"access_token":"ya29.first","expires_in":3599,"refresh_token":"1//g-refresh",)"
                                          R"("scope":"https://www.googleapis.com/auth/gmail.modify","token_type":"Bearer"})"});
        microsoft.on("POST", "/common/oauth2/v2.0/token",
                     {200, R"({"token_type":"Bearer","scope":"Mail.ReadWrite","expires_in":3600,"access_token":"eyJ0.first",)"
                           R"("refresh_token":"M.R3_refresh"})"});
        gmail.on("GET", "/gmail/v1/users/me/profile", {200, R"({"emailAddress":"me@gmail.test","historyId":"1"})"});
        // The mail field is null, which leaves userPrincipalName as the only source of the
        // address.
        graph.on("GET", "/v1.0/me", {200, R"({"displayName":"Me","mail":null,"userPrincipalName":"me@outlook.test"})"});
    }

    // Reads the first recorded request. at(0) throws when nothing was traded, which fails the test
    // rather than returning an empty form.
    std::map<std::string, std::string> tokenForm(test::ScriptedHttpService& endpoint)
    {
        std::map<std::string, std::string> form;
        const QUrlQuery query(QString::fromStdString(endpoint.requests().at(0).body));
        for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded))
            form[name.toStdString()] = value.toStdString();
        return form;
    }
};

// Repeats the PKCE S256 calculation independently of the code under test: the 32-byte SHA-256
// digest becomes 43 base64url characters once the padding is left off.
std::string challengeOf(const std::string& verifier)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(verifier), QCryptographicHash::Sha256)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
}

TEST(OAuthSignIn, ConnectsAGmailAccountThroughTheBrowser)
{
    SignInFixture fixture;

    const ConnectedAccount account = runTask(fixture.signIn->connect("gmail"));

    EXPECT_EQ(account, (ConnectedAccount{"me@gmail.test", "gmail"}));
    // The key contains the address from the profile answer, so the token can be stored only after
    // that request has succeeded.
    EXPECT_EQ(fixture.storage->entries.value("mail_oauth_me@gmail.test"), "1//g-refresh");

    const std::string redirectUri = fixture.consent.param("redirect_uri");
    // rfind() with position 0 is a starts-with check. The port is left open because it differs
    // from run to run.
    EXPECT_EQ(redirectUri.rfind("http://127.0.0.1:", 0), 0u) << redirectUri;
    EXPECT_EQ(fixture.consent.param("response_type"), "code");
    EXPECT_EQ(fixture.consent.param("client_id"), "g-client");
    EXPECT_EQ(fixture.consent.param("scope"), "https://www.googleapis.com/auth/gmail.modify");
    EXPECT_EQ(fixture.consent.param("code_challenge_method"), "S256");
    EXPECT_EQ(fixture.consent.param("access_type"), "offline");
    EXPECT_GE(fixture.consent.param("state").size(), 32u);

    const auto form = fixture.tokenForm(fixture.google);
    EXPECT_EQ(form.at("grant_type"), "authorization_code");
    EXPECT_EQ(form.at("code"), "auth-code-1");
    EXPECT_EQ(form.at("client_id"), "g-client");
    EXPECT_EQ(form.at("client_secret"), "desktop-secret");
    // The token request has to repeat the redirect address of the consent request exactly, port
    // included.
    EXPECT_EQ(form.at("redirect_uri"), redirectUri);
    // The consent page saw only the hash and the token endpoint only the verifier; hashing the one
    // must give the other.
    EXPECT_EQ(challengeOf(form.at("code_verifier")), fixture.consent.param("code_challenge"));
    EXPECT_EQ(fixture.gmail.requests().at(0).authorization, "Bearer ya29.first");
}

TEST(OAuthSignIn, ConnectsAMicrosoftAccountByItsPrincipalName)
{
    SignInFixture fixture;

    const ConnectedAccount account = runTask(fixture.signIn->connect("microsoft"));

    EXPECT_EQ(account, (ConnectedAccount{"me@outlook.test", "microsoft"}));
    EXPECT_EQ(fixture.storage->entries.value("mail_oauth_me@outlook.test"), "M.R3_refresh");
    EXPECT_EQ(fixture.consent.param("scope"), "offline_access User.Read Mail.ReadWrite Mail.Send");
    const auto form = fixture.tokenForm(fixture.microsoft);
    EXPECT_EQ(form.at("scope"), "offline_access User.Read Mail.ReadWrite Mail.Send");
    // Counting tells a field that is absent from one that is sent empty.
    EXPECT_EQ(form.count("client_secret"), 0u);
    EXPECT_EQ(fixture.graph.requests().at(0).authorization, "Bearer eyJ0.first");
}

TEST(OAuthSignIn, IgnoresAnswersWithAnotherStateAndTakesTheRealOne)
{
    SignInFixture fixture;
    fixture.browser->detours = [](const QUrl& consentUrl) {
        const QString redirect = QUrlQuery(consentUrl).queryItemValue("redirect_uri", QUrl::FullyDecoded);
        // The first detour has a code but the wrong state, the second is the icon request browsers
        // make by themselves. Appending the file name relies on the redirect address ending in a
        // slash.
        return std::vector<QUrl>{QUrl(redirect + "?code=forged&state=guess"), QUrl(redirect + "favicon.ico")};
    };

    EXPECT_EQ(runTask(fixture.signIn->connect("gmail")).accountId, "me@gmail.test");
    EXPECT_EQ(fixture.tokenForm(fixture.google).at("code"), "auth-code-1");
    // A single trade shows that the forged code was never sent to the token endpoint.
    EXPECT_EQ(fixture.google.requests().size(), 1u);
}

TEST(OAuthSignIn, EndsWithAClearErrorWhenTheSignInDoesNotComplete)
{
    const struct {
        const char* name;
        std::function<void(SignInFixture&)> arrange;
        bool waitsOut;
        QString text;
    } cases[] = {
        {"refused consent", [](SignInFixture& f) { f.consent.error = "access_denied"; }, false,
         "The sign-in was not completed in the browser (access_denied)."},
        {"browser closed", [](SignInFixture& f) { f.browser->present = false; }, true,
         "The sign-in was not completed in the browser in time. Try again."},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        SignInFixture fixture;
        test.arrange(fixture);

        // A QCoro task starts running when it is called, so the wait is already under way before
        // the clock is moved below.
        auto connecting = fixture.signIn->connect("gmail");
        if (test.waitsOut) {
            // The clock goes to 4 min 59 s, pending events run, and the last second completes the
            // five minutes that the wait may take.
            fixture.clock->advance(5min - 1s);
            test::drainEvents();
            fixture.clock->advance(1s);
        }
        try {
            // runTask() rethrows what the task threw, so the next line is reached only if the
            // sign-in wrongly succeeded.
            runTask(std::move(connecting));
            ADD_FAILURE() << "no OAuthSignInException";
        } catch (const OAuthSignInException& error) {
            EXPECT_EQ(error.text(), test.text);
        }
        // Without a code there is nothing to trade, so neither the token endpoint nor the keyring
        // may be touched.
        EXPECT_TRUE(fixture.google.requests().empty());
        EXPECT_TRUE(fixture.storage->entries.isEmpty());
    }
}

TEST(OAuthSignIn, WithoutAClientIdNothingIsOpened)
{
    SignInFixture fixture("");

    EXPECT_FALSE(fixture.signIn->canConnect("gmail"));
    EXPECT_TRUE(fixture.signIn->canConnect("microsoft"));
    // The refusal has to come before the launcher is called, which the empty list of opened pages
    // confirms.
    EXPECT_THROW(runTask(fixture.signIn->connect("gmail")), OAuthSignInException);
    EXPECT_TRUE(fixture.browser->opened.empty());
}

TEST(OAuthSignIn, ASignInWithoutARefreshTokenStoresNothing)
{
    SignInFixture fixture;
    // Needs an endpoint of its own, since the fixture's already has an answer with a refresh token
    // queued on this path.
    test::ScriptedHttpService stingy;
    stingy.on("POST", "/token", {200, R"({"access_token":"ya29.only","expires_in":3599})"});
    OAuthClient client = OAuthSignIn::googleClient(std::make_shared<GoogleAuth>(stingy.url(), "g", "", fixture.clock),
                                                   fixture.gmail.url(), "g");
    client.authorizeUrl = fixture.consent.url();
    // Shares the fixture's browser, keyring and clock, so the checks below still look at the
    // objects this sign-in used.
    OAuthSignIn signIn({.launcher = fixture.browser,
                        .secrets = std::make_shared<SecureStore>(fixture.storage),
                        .timers = fixture.clock,
                        .google = client,
                        .microsoft = {}});

    EXPECT_THROW(runTask(signIn.connect("gmail")), OAuthSignInException);
    EXPECT_TRUE(fixture.storage->entries.isEmpty());
}

}  // namespace
}  // namespace fenro
