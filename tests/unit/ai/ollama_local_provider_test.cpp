/*
 * Runs OllamaLocalProvider over real HTTP against a small local server and checks both what the
 * caller gets and what was sent. The tests up to the last start their own fake server, hand its
 * address to the provider and run its coroutines to the end with runTask, after collect has
 * gathered a generation stream into a vector. Requests arrive on the server's threads while the
 * test thread reads the record of them, so that record is kept under a mutex. The last test points
 * the provider at a port where nothing listens.
 */
#include "net/network_exception.h"
#include "services/ai/ollama_local_provider.h"
#include "support/async_generators.h"
#include "support/local_http_server.h"
#include "support/qt_printers.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <mutex>

namespace fenro {
namespace {

using test::collect;
using test::runTask;

// A stand-in Ollama: answers /api/generate with line-delimited JSON in chunks
// and /api/tags with a model list, or every request with `refuseWith`.
class FakeOllama {
public:
    FakeOllama()
    {
        // Called first in both handlers, so a request that is then refused is on record too. The
        // handlers copy it, because this local is gone once the constructor returns.
        auto record = [this](const httplib::Request& request) {
            std::lock_guard lock(mutex_);
            paths_.push_back(request.target);
            bodies_.push_back(request.body);
        };
        server_.routes().Post(".*", [this, record](const httplib::Request& request, httplib::Response& response) {
            record(request);
            if (refuseWith > 0) {
                response.status = refuseWith;
                return;
            }
            // Three lines make one reply: "Hel", "lo", then an empty text with done set, which
            // must give no delta of its own. The second line ends in CRLF, so the provider has to
            // cope with a stray carriage return.
            response.set_chunked_content_provider("application/x-ndjson", [](size_t, httplib::DataSink& sink) {
                for (const std::string line : {R"({"response":"Hel","done":false})" "\n",
                                               R"({"response":"lo","done":false})" "\r\n",
                                               R"({"response":"","done":true})" "\n"})
                    sink.write(line.data(), line.size());
                // Ends the chunked body; without it httplib would call this function again for
                // more data.
                sink.done();
                return true;
            });
        });
        server_.routes().Get(".*", [this, record](const httplib::Request& request, httplib::Response& response) {
            record(request);
            response.status = refuseWith > 0 ? refuseWith.load() : 200;
            response.set_content(R"({"models":[]})", "application/json");
        });
        // Started last, when both routes are registered and the members the handlers use exist.
        server_.start();
    }

    QString url() const { return server_.url(); }
    std::vector<std::string> paths()
    {
        std::lock_guard lock(mutex_);
        return paths_;
    }
    std::vector<std::string> bodies()
    {
        std::lock_guard lock(mutex_);
        return bodies_;
    }

    // Zero means answer normally; above zero it is the status both routes give. Atomic because a
    // test sets it on its own thread while the handlers read it on the server's.
    std::atomic<int> refuseWith = 0;

private:
    test::LocalHttpServer server_;
    std::mutex mutex_;
    std::vector<std::string> paths_;
    std::vector<std::string> bodies_;
};

const LocalGenerationRequest request{.model = "llama3", .system = "Be kind.", .prompt = "hi", .numPredict = 1024};

TEST(OllamaLocalProvider, StreamsAGeneration)
{
    FakeOllama ollama;
    OllamaLocalProvider provider(ollama.url());
    const auto events = runTask(collect(provider.generate(request)));
    EXPECT_EQ(events, (std::vector<LocalGenerationEvent>{LocalDelta{"Hel"}, LocalDelta{"lo"}, LocalCompleted{}}));
    ASSERT_EQ(ollama.bodies().size(), 1u);
    EXPECT_EQ(ollama.paths()[0], "/api/generate");
    // Compared as text, so the order of the keys counts too. numPredict arrives nested, as
    // num_predict under options.
    EXPECT_EQ(ollama.bodies()[0],
              R"({"model":"llama3","system":"Be kind.","prompt":"hi","stream":true,"options":{"num_predict":1024}})");
}

TEST(OllamaLocalProvider, ARefusedGenerationYieldsOneFailure)
{
    FakeOllama ollama;
    ollama.refuseWith = 404;
    OllamaLocalProvider provider(ollama.url());
    const auto events = runTask(collect(provider.generate(request)));
    // The refusal comes as an ordinary event: no exception, and no LocalCompleted after it.
    EXPECT_EQ(events, std::vector<LocalGenerationEvent>{LocalFailed{"Ollama responded with 404."}});
}

// Qt's HTTP client merges the double slash that a stored trailing slash
// leaves before "api", which is the path Ollama serves.
TEST(OllamaLocalProvider, AStoredTrailingSlashStillReachesTheServer)
{
    FakeOllama ollama;
    OllamaLocalProvider provider(ollama.url() + "/");
    runTask(collect(provider.generate(request)));
    EXPECT_EQ(runTask(provider.testConnection()), ProviderConnectionResult::success());
    // The fake's routes match any path, so a doubled slash would show up here and not as a refused
    // request.
    EXPECT_EQ(ollama.paths(), (std::vector<std::string>{"/api/generate", "/api/tags"}));
}

TEST(OllamaLocalProvider, ConnectionTest)
{
    FakeOllama ollama;
    OllamaLocalProvider provider(ollama.url());
    EXPECT_EQ(runTask(provider.testConnection()), ProviderConnectionResult::success());
    ollama.refuseWith = 500;
    EXPECT_EQ(runTask(provider.testConnection()).message, "Ollama responded with 500.");
}

TEST(OllamaLocalProvider, NothingListening)
{
    OllamaLocalProvider provider(QStringLiteral("http://127.0.0.1:%1").arg(test::unusedLocalPort()));
    const ProviderConnectionResult result = runTask(provider.testConnection());
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.value_or("").startsWith("Cannot reach Ollama: ")) << result.message.value_or("").toStdString();
    // With no HTTP answer at all generate throws, while testConnection above turns the same
    // failure into its result.
    EXPECT_THROW(runTask(collect(provider.generate(request))), NetworkException);
}

}  // namespace
}  // namespace fenro
