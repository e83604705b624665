#include "net/cancel_token.h"
#include "services/platform/platform_api.h"
#include "services/ai/intelligence_api.h"
#include "integration/platform_users.h"
#include "support/async_generators.h"
#include "support/local_http_server.h"
#include "support/run_task.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <mutex>

namespace fenro {
namespace {

using test::collect;
using test::runTask;

// A fenro-platform of the test's own, started with --ollama-url pointing at
// an in-process stand-in Ollama.
class PlatformForwardingTest : public testing::Test {
protected:
    void SetUp() override
    {
        binary = qEnvironmentVariable("FENRO_TEST_PLATFORM_BIN");
        if (binary.isEmpty())
            GTEST_SKIP() << "FENRO_TEST_PLATFORM_BIN is not set (start the tests with scripts/test)";
        ollama.routes().Post("/api/generate", [this](const httplib::Request& request, httplib::Response& response) {
            {
                // The handler runs on a thread of the HTTP server while the test reads the same
                // list, so both sides take the lock. The body is recorded before the refusal is
                // decided, so refused requests are kept as well.
                std::lock_guard lock(mutex);
                generateBodies.push_back(nlohmann::json::parse(request.body));
            }
            if (refuse) {
                response.status = 500;
                return;
            }
            response.set_chunked_content_provider("application/x-ndjson", [](size_t, httplib::DataSink& sink) {
                // The newline stands outside the raw string, where \n is an escape. It ends a JSON
                // object in this line-based format, so the two pieces arrive as separate objects.
                for (const std::string line : {R"({"response":"Hi","done":false})" "\n",
                                               R"({"response":" there","done":true})" "\n"})
                    sink.write(line.data(), line.size());
                sink.done();
                return true;
            });
        });
        ollama.start();
        // Port 0 lets the system choose free ports, which the program then reports in the ready
        // file.
        server.start(binary, {"serve", "--db", directory.filePath("platform.db"), "--platform-port", "0", "--ai-port", "0",
                              "--ready-file", directory.filePath("ready"), "--ollama-url", ollama.url(),
                              "--ollama-model", "tiny-model"});
        QFile ready(directory.filePath("ready"));
        // Waits at most 200 times 50 ms, which is ten seconds, and goes on as soon as the file
        // exists.
        for (int attempt = 0; attempt < 200 && !ready.exists(); ++attempt)
            QThread::msleep(50);
        ASSERT_TRUE(ready.open(QIODevice::ReadOnly)) << "fenro-platform did not start";
        for (const QByteArray& line : ready.readAll().split('\n')) {
            // 14 is the length of "PLATFORM_PORT=" and 8 that of "AI_PORT=", so "AI_PORT=8123"
            // leaves "8123". A renamed key needs a new number too.
            if (line.startsWith("PLATFORM_PORT="))
                platformUrl = "http://127.0.0.1:" + QString::fromLatin1(line.mid(14));
            if (line.startsWith("AI_PORT="))
                aiUrl = "http://127.0.0.1:" + QString::fromLatin1(line.mid(8));
        }
    }

    void TearDown() override
    {
        server.terminate();
        server.waitForFinished(5000);
    }

    // Signs a new user in and returns a fresh AI service token.
    QString aiToken()
    {
        const QString password = QStringLiteral("forwarding password");
        const QString email = test::addPlatformUser(binary, directory.filePath("platform.db"), password);
        // Also sets the api member, so a test can ask for the balance only after it has called
        // aiToken().
        api = std::make_unique<PlatformApi>(platformUrl);
        runTask(api->login("Fenro on linux", email, password));
        return runTask(api->intelligenceToken()).token;
    }

    std::unique_ptr<PlatformApi> api;

    QString binary, platformUrl, aiUrl;
    // Declared before the process, so it is destroyed after it and the database folder outlasts
    // the program that uses it.
    QTemporaryDir directory;
    QProcess server;
    test::LocalHttpServer ollama;
    std::mutex mutex;
    std::vector<nlohmann::json> generateBodies;
    std::atomic<bool> refuse = false;
};

TEST_F(PlatformForwardingTest, StreamsTheModelsPieces)
{
    IntelligenceApi intelligence(aiUrl);
    const auto events = runTask(collect(intelligence.compose(aiToken(), CancelToken(), "Be brief", std::nullopt, "my draft")));
    EXPECT_EQ(events, (std::vector<SseEvent>{SseStarted{}, SseDelta{"Hi"}, SseDelta{" there"}, SseUsage{1}, SseCompleted{}}));
    // The balance is 99 here and 100 after the failed generation below, so this generation cost
    // one credit.
    EXPECT_EQ(runTask(api->me()).creditBalance, 99);
    std::lock_guard lock(mutex);
    ASSERT_EQ(generateBodies.size(), 1u);
    EXPECT_EQ(generateBodies[0]["model"], "tiny-model");
    EXPECT_EQ(generateBodies[0]["prompt"], "my draft");
    // The user's instruction travels in quotes inside the system text, while the draft alone is
    // the prompt.
    EXPECT_NE(generateBodies[0]["system"].get<std::string>().find("\"Be brief\""), std::string::npos);
}

TEST_F(PlatformForwardingTest, AModelFailureBecomesAnErrorEvent)
{
    refuse = true;
    IntelligenceApi intelligence(aiUrl);
    const auto events = runTask(collect(intelligence.improveWriting(aiToken(), CancelToken(), std::nullopt, "text")));
    // The stream has already started when the model refuses, so the failure arrives as an event
    // after SseStarted and not as an exception.
    EXPECT_EQ(events, (std::vector<SseEvent>{SseStarted{}, SseError{"The text model answered with status 500."}}));
    EXPECT_EQ(runTask(api->me()).creditBalance, 100);  // a failed generation costs nothing
}

}  // namespace
}  // namespace fenro
