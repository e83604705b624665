/*
 * Drives PlatformApi against a local server that gives one canned answer to every request and
 * records the request line, the Authorization header and the body. The tests check what was sent
 * and how answers become results or one of three exceptions: ApiException for an error status,
 * FormatException for data of the wrong shape, and NetworkException when no server answers. Status
 * and body are plain fields that a test changes between calls; runTask() completes each call
 * first, so no request is being served at that moment.
 */
#include "parsers/format_exception.h"
#include "net/network_exception.h"
#include "services/platform/api_exception.h"
#include "services/platform/platform_api.h"
#include "support/local_http_server.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <mutex>

namespace fenro {
namespace {

using test::runTask;

// A platform that answers every request with one canned answer and records
// what it was sent.
class CannedPlatform {
public:
    CannedPlatform()
    {
        auto handler = [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            // Takes the raw target, not the decoded path, so that the tests can see how ids were
            // escaped.
            targets_.push_back(request.method + " " + request.target);
            authorizations_.push_back(request.get_header_value("Authorization"));
            bodies_.push_back(request.body);
            response.status = status;
            // An empty body is sent without a content type, which gives the "no body" case below.
            if (!body.empty())
                response.set_content(body, "application/json");
        };
        server_.routes().Get(".*", handler).Post(".*", handler).Put(".*", handler).Delete(".*", handler);
        server_.start();
    }

    QString url() const { return server_.url(); }
    // Empty before the first request. For the header, empty also means that a request came without
    // one.
    std::string lastTarget() { return locked(targets_); }
    std::string lastAuthorization() { return locked(authorizations_); }
    std::string lastBody() { return locked(bodies_); }

    int status = 200;
    std::string body = R"({"data":{}})";

private:
    // The vector is passed by reference and read only under the lock; the caller gets a copy made
    // while it is held.
    std::string locked(const std::vector<std::string>& values)
    {
        std::lock_guard lock(mutex_);
        return values.empty() ? std::string() : values.back();
    }

    test::LocalHttpServer server_;
    std::mutex mutex_;
    std::vector<std::string> targets_, authorizations_, bodies_;
};

TEST(PlatformApi, ErrorStatusesRaiseApiException)
{
    CannedPlatform platform;
    PlatformApi api(platform.url());
    // Missing parts are filled in one at a time: an envelope without a message keeps its own code,
    // "not_found", and takes only the default message. A body that is absent or not JSON gets both
    // defaults.
    const struct {
        const char* name;
        int status;
        std::string body;
        const char* code;
        const char* message;
    } cases[] = {
        {"error envelope", 401, R"({"error":{"code":"unauthenticated","message":"Sign in.","request_id":"r"}})",
         "unauthenticated", "Sign in."},
        {"no body", 500, "", "internal_error", "Something went wrong."},
        {"not JSON", 502, "<html>", "internal_error", "Something went wrong."},
        {"error without message", 404, R"({"error":{"code":"not_found"}})", "not_found", "Something went wrong."},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        platform.status = test.status;
        platform.body = test.body;
        try {
            runTask(api.deleteVault());
            ADD_FAILURE() << "no ApiException";
        } catch (const ApiException& error) {
            EXPECT_EQ(error.code(), test.code);
            EXPECT_EQ(error.message(), test.message);
            EXPECT_EQ(std::string(error.what()), "ApiException(" + std::string(test.code) + "): " + test.message);
        }
    }
}

TEST(PlatformApi, EntryIdsArePercentEncodedAsOneComponent)
{
    CannedPlatform platform;
    PlatformApi api(platform.url());
    // An unescaped "/" would split the id into two path segments, and a bare "?" or "#" would cut
    // the path short. So "a b?#" has to go out as "a%20b%3F%23".
    runTask(api.putVaultEntry("mail_oauth_ada/x:y@example.com", "blob"));
    EXPECT_EQ(platform.lastTarget(), "PUT /api/v1/vault/entries/mail_oauth_ada%2Fx%3Ay%40example.com");
    EXPECT_EQ(platform.lastBody(), R"({"blob":"blob"})");
    runTask(api.deleteVaultEntry("imap_config_a b?#"));
    EXPECT_EQ(platform.lastTarget(), "DELETE /api/v1/vault/entries/imap_config_a%20b%3F%23");
}

TEST(PlatformApi, TheTokenAuthorisesEveryRequestButTheLogin)
{
    CannedPlatform platform;
    PlatformApi api(platform.url());
    runTask(api.deleteVault());
    EXPECT_EQ(platform.lastAuthorization(), "");

    platform.body = R"({"data":{"token":"fresh","device":{"id":"dev_1"}}})";
    // A token is set on purpose before the login: it must not be sent, and the one in the answer
    // must replace it.
    api.setToken(QStringLiteral("stale"));
    EXPECT_EQ(runTask(api.login("Fenro on linux", "ada@example.com", "pw")).token, "fresh");
    EXPECT_EQ(platform.lastAuthorization(), "");
    EXPECT_EQ(platform.lastBody(),
              R"({"email":"ada@example.com","password":"pw","device_name":"Fenro on linux","platform":"linux"})");
    EXPECT_EQ(api.token(), "fresh");

    platform.body = R"({"data":{}})";
    runTask(api.createVault("kcv-text"));
    EXPECT_EQ(platform.lastAuthorization(), "Bearer fresh");
    EXPECT_EQ(platform.lastBody(), R"({"kcv":"kcv-text","version":1})");
}

TEST(PlatformApi, DataOfTheWrongKindIsAFormatError)
{
    CannedPlatform platform;
    PlatformApi api(platform.url());
    // In turn: data that is a list, no data at all, a list at the top level, and a user without
    // its fields.
    const std::string answers[] = {R"({"data":[]})", R"({"nodata":{}})", "[]", R"({"data":{"user":{}}})"};
    for (const std::string& answer : answers) {
        SCOPED_TRACE(answer);
        platform.body = answer;
        EXPECT_THROW(runTask(api.me()), FormatException);
    }
    platform.body = R"({"data":{"token":"t","device":{"id":7}}})";
    EXPECT_THROW(runTask(api.login("d", "e", "p")), FormatException);
    // The answer did hold a token, but the numeric device id made the login fail as a whole, so
    // nothing may be kept from it.
    EXPECT_EQ(api.token(), std::nullopt);
}

TEST(PlatformApi, ReadsTheOverviewAndTheIntelligenceToken)
{
    CannedPlatform platform;
    PlatformApi api(platform.url());
    platform.body = R"({"data":{"user":{"public_id":"u1","name":"Ada","email":"ada@example.com"},)"
                    R"("plan":{"key":"pro","name":"Pro"},"ai":{"credit_balance":41.7,"entitlements":["compose"]}}})";
    // A balance of 41.7 is reported as 41: fractions are dropped, not rounded.
    EXPECT_EQ(runTask(api.me()), (AccountOverview{"Ada", "ada@example.com", "Pro", 41}));

    platform.body = R"({"data":{"token":"ai-token","expires_at":"2026-12-15T08:00:00Z"}})";
    const IntelligenceToken token = runTask(api.intelligenceToken());
    EXPECT_EQ(token.token, "ai-token");
    const QDateTime expiry(QDate(2026, 12, 15), QTime(8, 0), Qt::UTC);
    EXPECT_EQ(token.expiresAt, expiry);
    // A token counts as expired shortly before its end: not yet with 31 seconds left, but already
    // with 20.
    EXPECT_FALSE(token.isExpired(expiry.addSecs(-31)));
    EXPECT_TRUE(token.isExpired(expiry.addSecs(-20)));
}

TEST(PlatformApi, AnUnreachableServerIsATransportError)
{
    // Nothing listens on this port, so the connection fails before there is any HTTP status to
    // report.
    PlatformApi api(QStringLiteral("http://127.0.0.1:%1").arg(test::unusedLocalPort()));
    EXPECT_THROW(runTask(api.me()), NetworkException);
}

}  // namespace
}  // namespace fenro
