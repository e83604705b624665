#include "core/storage/secure_store.h"
#include "core/storage/secure_store_keys.h"
#include "fakes/fake_secure_storage.h"
#include "fakes/manual_clock.h"
#include "services/platform/platform_api.h"
#include "services/platform/sender_rule_json.h"
#include "services/platform/session_controller.h"
#include "support/local_http_server.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace fenro {
namespace {

using namespace std::chrono_literals;
using test::runTask;

constexpr const char* overviewBody =
    R"({"data":{"user":{"public_id":"u1","name":"Ada","email":"ada@example.test"},)"
    R"("plan":{"key":"pro","name":"Pro"},"ai":{"credit_balance":42.7,"entitlements":[]}}})";

// A platform that knows one token and hands out AI tokens valid for five
// minutes from the test clock's start.
class SessionPlatform {
public:
    SessionPlatform()
    {
        const std::string expiresAt = test::ManualClock().now().addSecs(300).toUTC().toString(Qt::ISODate).toStdString();
        server_.routes().Get("/api/v1/me", [this](const httplib::Request& request, httplib::Response& response) {
            ++overviewRequests;
            std::this_thread::sleep_for(std::chrono::milliseconds(meDelayMs));
            if (refusal.status != 0) {
                response.status = refusal.status;
                response.set_content(refusal.body, "application/json");
                return;
            }
            if (request.get_header_value("Authorization") != "Bearer good-token") {
                response.status = 401;
                response.set_content(R"({"error":{"code":"unauthorized","message":"Token expired."}})", "application/json");
                return;
            }
            response.set_content(overviewBody, "application/json");
        });
        server_.routes().Post("/api/v1/intelligence/token", [this, expiresAt](const httplib::Request&, httplib::Response& response) {
            const int issued = ++tokensIssued;
            response.set_content(R"({"data":{"token":"ai-)" + std::to_string(issued) + R"(","expires_at":")" + expiresAt + R"("}})",
                                 "application/json");
        });
        server_.start();
    }

    QString url() const { return server_.url(); }

    std::atomic<int> tokensIssued = 0;
    std::atomic<int> overviewRequests = 0;
    std::atomic<int> meDelayMs = 0;
    // When set, every overview request is refused so, whatever its token.
    struct Refusal {
        int status = 0;
        std::string body;
    } refusal;

private:
    test::LocalHttpServer server_;
};

struct SessionFixture {
    explicit SessionFixture(QString platformUrl)
        : api(std::make_shared<PlatformApi>(std::move(platformUrl))),
          controller({.secureStore = std::make_shared<SecureStore>(storage), .platformApi = api, .clock = clock, .timers = clock})
    {
    }

    std::shared_ptr<test::FakeSecureStorage> storage = std::make_shared<test::FakeSecureStorage>();
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
    std::shared_ptr<PlatformApi> api;
    SessionController controller;
};

TEST(SessionController, StartRestoresTheStoredTokenOrSignsOut)
{
    SessionPlatform platform;
    const struct {
        const char* name;
        std::optional<QString> storedToken;
        SessionController::Status status;
        bool tokenKept;
    } cases[] = {
        {"no token", std::nullopt, SessionController::Status::signedOut, false},
        {"accepted token", "good-token", SessionController::Status::signedIn, true},
        {"refused token", "stale-token", SessionController::Status::signedOut, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionFixture fixture(platform.url());
        if (c.storedToken)
            fixture.storage->entries.insert(secureKeys::platformToken, *c.storedToken);

        runTask(fixture.controller.build());

        EXPECT_EQ(fixture.controller.status(), c.status);
        EXPECT_EQ(fixture.storage->entries.contains(secureKeys::platformToken), c.tokenKept);
        EXPECT_EQ(fixture.controller.errorMessage(), "");
    }
}

TEST(SessionController, SignedInSessionCarriesTheOverview)
{
    SessionPlatform platform;
    SessionFixture fixture(platform.url());
    fixture.storage->entries.insert(secureKeys::platformToken, "good-token");

    runTask(fixture.controller.build());

    EXPECT_EQ(fixture.controller.session(),
              Session::signedInAs({.name = "Ada", .email = "ada@example.test", .planName = "Pro", .creditBalance = 42}));
    EXPECT_EQ(fixture.controller.creditBalance(), 42);
}

TEST(SessionController, UnreachablePlatformAtStartFailsAndKeepsTheToken)
{
    SessionFixture fixture("http://127.0.0.1:" + QString::number(test::unusedLocalPort()));
    fixture.storage->entries.insert(secureKeys::platformToken, "good-token");

    runTask(fixture.controller.build());

    EXPECT_EQ(fixture.controller.status(), SessionController::Status::failed);
    EXPECT_NE(fixture.controller.errorMessage(), "");
    EXPECT_EQ(fixture.storage->entries.value(secureKeys::platformToken), "good-token");
}

// Only a refusal of the token itself may cost the user their sign-in.
TEST(SessionController, StartForgetsTheTokenOnlyWhenThePlatformRefusesIt)
{
    const struct {
        const char* name;
        int status;
        const char* body;
        SessionController::Status expected;
        bool tokenKept;
    } cases[] = {
        {"server error", 500, R"({"error":{"code":"internal_error","message":"Down."}})",
         SessionController::Status::failed, true},
        {"unavailable without a body", 503, "", SessionController::Status::failed, true},
        {"forbidden", 403, R"({"error":{"code":"forbidden","message":"No."}})", SessionController::Status::failed, true},
        {"unauthenticated", 401, R"({"error":{"code":"unauthenticated","message":"Sign in."}})",
         SessionController::Status::signedOut, false},
        {"token named invalid", 400, R"({"error":{"code":"invalid_token","message":"Bad token."}})",
         SessionController::Status::signedOut, false},
    };
    for (const auto& refusalCase : cases) {
        SessionPlatform platform;
        platform.refusal = {refusalCase.status, refusalCase.body};
        SessionFixture fixture(platform.url());
        fixture.storage->entries.insert(secureKeys::platformToken, "good-token");

        runTask(fixture.controller.build());

        EXPECT_EQ(fixture.controller.status(), refusalCase.expected) << refusalCase.name;
        EXPECT_EQ(fixture.storage->entries.contains(secureKeys::platformToken), refusalCase.tokenKept)
            << refusalCase.name;
    }
}

// Runs the event loop until the controller is no longer loading.
bool settles(const SessionController& controller)
{
    const QDeadlineTimer deadline(10000);
    while (controller.isLoading() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !controller.isLoading();
}

// A start that failed for any reason but a refused token is tried again by
// itself, each time later, until the platform answers; the token stays.
TEST(SessionController, AFailedStartIsRetriedLaterUntilThePlatformAnswers)
{
    SessionPlatform platform;
    platform.refusal = {503, ""};
    SessionFixture fixture(platform.url());
    fixture.storage->entries.insert(secureKeys::platformToken, "good-token");
    runTask(fixture.controller.build());
    ASSERT_EQ(fixture.controller.status(), SessionController::Status::failed);
    ASSERT_EQ(platform.overviewRequests, 1);

    fixture.clock->advance(SessionController::firstRetryDelay - 1s);
    EXPECT_EQ(platform.overviewRequests, 1);
    fixture.clock->advance(1s);
    ASSERT_TRUE(settles(fixture.controller));
    EXPECT_EQ(platform.overviewRequests, 2);
    EXPECT_EQ(fixture.controller.status(), SessionController::Status::failed);

    platform.refusal = {};
    fixture.clock->advance(2 * SessionController::firstRetryDelay - 1s);
    EXPECT_EQ(platform.overviewRequests, 2) << "the second retry waits twice as long";
    fixture.clock->advance(1s);
    ASSERT_TRUE(settles(fixture.controller));
    EXPECT_EQ(fixture.controller.status(), SessionController::Status::signedIn);
    EXPECT_EQ(fixture.storage->entries.value(secureKeys::platformToken), "good-token");

    fixture.clock->advance(SessionController::longestRetryDelay * 2);
    EXPECT_EQ(platform.overviewRequests, 3) << "nothing retries once signed in";
}

TEST(SessionController, SignOutForgetsTokenEvenWhenAlreadySignedOut)
{
    SessionPlatform platform;
    for (const bool signedIn : {true, false}) {
        SessionFixture fixture(platform.url());
        if (signedIn)
            fixture.storage->entries.insert(secureKeys::platformToken, "good-token");
        runTask(fixture.controller.build());

        runTask(fixture.controller.signOut());

        EXPECT_EQ(fixture.controller.status(), SessionController::Status::signedOut);
        EXPECT_FALSE(fixture.storage->entries.contains(secureKeys::platformToken));
        EXPECT_EQ(fixture.api->token(), std::nullopt);
    }
}

TEST(SessionController, SignOutDuringASlowRestoreStaysSignedOut)
{
    SessionPlatform platform;
    platform.meDelayMs = 300;
    SessionFixture fixture(platform.url());
    fixture.storage->entries.insert(secureKeys::platformToken, "good-token");

    auto restoring = fixture.controller.build();
    runTask(fixture.controller.signOut());
    runTask(std::move(restoring));

    EXPECT_EQ(fixture.controller.status(), SessionController::Status::signedOut);
}

TEST(SessionController, IntelligenceTokenIsCachedUntilThirtySecondsBeforeExpiry)
{
    SessionPlatform platform;
    SessionFixture fixture(platform.url());
    SessionController& controller = fixture.controller;

    EXPECT_EQ(runTask(controller.intelligenceAccessToken()), "ai-1");
    fixture.clock->advance(269s);
    EXPECT_EQ(runTask(controller.intelligenceAccessToken()), "ai-1");
    EXPECT_EQ(platform.tokensIssued, 1);

    fixture.clock->advance(11s);  // 20 seconds before expiry
    EXPECT_EQ(runTask(controller.intelligenceAccessToken()), "ai-2");
    EXPECT_EQ(platform.tokensIssued, 2);
}

TEST(SenderRuleJson, NamesTypeAndFoldsEveryOtherActionIntoBlock)
{
    EXPECT_EQ(senderRuleJson("me@example.test", {.type = RuleType::domain, .normalizedValue = "spam.test", .action = SenderAction::accept})
                  .dump(),
              R"({"account_ref":"me@example.test","rule_type":"domain","normalized_value":"spam.test","action":"accept"})");
    EXPECT_EQ(senderRuleJson("me@example.test", {.type = RuleType::address, .normalizedValue = "a@b.test", .action = SenderAction::markSpam})
                  .dump(),
              R"({"account_ref":"me@example.test","rule_type":"address","normalized_value":"a@b.test","action":"block"})");
}

}  // namespace
}  // namespace fenro
