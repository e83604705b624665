#include "net/network_exception.h"
#include "services/platform/api_exception.h"
#include "services/ai/intelligence_api.h"
#include "support/async_generators.h"
#include "support/local_http_server.h"
#include "support/run_task.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <future>
#include <mutex>

namespace fenro {
namespace {

using namespace std::chrono_literals;
using test::collect;
using test::runTask;

// Writes `text` as one chunk of a chunked answer.
void send(httplib::DataSink& sink, const std::string& text)
{
    sink.write(text.data(), text.size());
}

class IntelligenceApiTest : public testing::Test {
protected:
    struct Received {
        std::string path, authorization, accept, contentType, body;
    };

    // One catch-all route serves every path, so a wrong endpoint shows up as a failed path
    // comparison and not as a 404. The lambda reads `answer` when a request arrives, which lets
    // this run before the test has supplied one.
    void SetUp() override
    {
        server.routes().Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
            {
                // The scope ends the lock before the answer runs. Some answers wait for seconds,
                // and holding the mutex that long would block lastRequest() as well.
                std::lock_guard lock(mutex);
                received = {request.path, request.get_header_value("Authorization"),
                            request.get_header_value("Accept"), request.get_header_value("Content-Type"), request.body};
            }
            answer(request, response);
        });
    }

    // Call it once, before using `api`, which is null until then. The handler is stored before the
    // server starts, because a request that met an empty std::function would throw
    // std::bad_function_call. The client comes last since it needs the running server's URL.
    void startWith(std::function<void(const httplib::Request&, httplib::Response&)> handler)
    {
        answer = std::move(handler);
        server.start();
        api = std::make_unique<IntelligenceApi>(server.url());
    }

    // Returns a copy made under the lock, so the test can compare fields while the handler remains
    // free to overwrite the record.
    Received lastRequest()
    {
        std::lock_guard lock(mutex);
        return received;
    }

    test::LocalHttpServer server;
    std::function<void(const httplib::Request&, httplib::Response&)> answer;
    std::unique_ptr<IntelligenceApi> api;
    std::mutex mutex;
    Received received;
};

TEST_F(IntelligenceApiTest, ComposePostsItsRequestAndStreamsTheEvents)
{
    startWith([](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("text/event-stream", [](size_t, httplib::DataSink& sink) {
            send(sink, "event: started\r\ndata: {\"request_id\":\"r1\"}\r\n\r\n");
            send(sink, "event: delta\ndata: {\"text\":\"Hel");  // one event split across chunks
            send(sink, "lo\"}\n\nevent: usage\ndata: {\"credits_used\":1}\n\n");
            // No blank line closes this event, so the end of the body has to deliver it. The first
            // event uses \r\n and the others \n, which covers both line endings in one answer.
            send(sink, "event: completed\ndata: {}");
            sink.done();
            return true;
        });
    });
    const PersonalProvider provider{.provider = "openrouter", .apiKey = "sk-or-secret"};
    const auto events = runTask(collect(api->compose("token-1", CancelToken(), "Be brief", provider, "Long draft")));
    // The four expected events come from four writes whose borders do not match the event borders:
    // "Hel" and "lo" must arrive as one SseDelta{"Hello"}, not as two deltas.
    EXPECT_EQ(events, (std::vector<SseEvent>{SseStarted{}, SseDelta{"Hello"}, SseUsage{1}, SseCompleted{}}));

    const Received request = lastRequest();
    EXPECT_EQ(request.path, "/v1/ai/compose");
    EXPECT_EQ(request.authorization, "Bearer token-1");
    EXPECT_EQ(request.accept, "text/event-stream");
    EXPECT_EQ(request.contentType, "application/json");
    // This compares text and not parsed JSON, so member order counts. The order mode, provider,
    // api_key is not alphabetical, as nlohmann's default object type would make it; switching the
    // request to that type breaks this line.
    EXPECT_EQ(request.body, R"({"content":"Long draft","instruction":"Be brief",)"
                            R"("provider":{"mode":"personal","provider":"openrouter","api_key":"sk-or-secret"}})");
}

TEST_F(IntelligenceApiTest, ImproveWritingSendsEmptyPreferencesAndNoProvider)
{
    startWith([](const httplib::Request&, httplib::Response& response) {
        response.set_content("event: completed\ndata: {}\n\n", "text/event-stream");
    });
    // An absent provider leaves the member out of the body altogether instead of sending null,
    // while preferences are still sent as an empty object.
    const auto events = runTask(collect(api->improveWriting("t", CancelToken(), std::nullopt, "teh text")));
    EXPECT_EQ(events, std::vector<SseEvent>{SseCompleted{}});
    EXPECT_EQ(lastRequest().path, "/v1/ai/rewrite");
    EXPECT_EQ(lastRequest().body, R"({"content":"teh text","preferences":{}})");
}

TEST_F(IntelligenceApiTest, DeliversEachEventBeforeTheAnswerEnds)
{
    // The handler sends one event and then waits for the client to confirm it. A client that
    // buffered the whole answer could not confirm in time: the wait would run out after 10 s and
    // set the flag that the test checks.
    std::promise<void> firstEventSeen;
    // A shared future can be copied, which the content provider lambda needs because httplib keeps
    // it in a std::function. A plain std::future is move-only.
    auto seen = firstEventSeen.get_future().share();
    std::atomic<bool> clientWaitedForTheEnd = false;
    startWith([&](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("text/event-stream", [&, seen](size_t, httplib::DataSink& sink) {
            send(sink, "event: delta\ndata: {\"text\":\"first\"}\n\n");
            clientWaitedForTheEnd = seen.wait_for(10s) != std::future_status::ready;
            send(sink, "event: delta\ndata: {\"text\":\"second\"}\n\n");
            sink.done();
            return true;
        });
    });
    std::vector<SseEvent> events;
    auto consume = [&]() -> QCoro::Task<> {
        QCORO_FOREACH(SseEvent event, api->compose("t", CancelToken(), "i", std::nullopt, "c")) {
            events.push_back(event);
            // A promise can be fulfilled only once; a second set_value() for the "second" event
            // would throw std::future_error into the coroutine.
            if (events.size() == 1)
                firstEventSeen.set_value();
        }
    };
    runTask(consume());
    EXPECT_FALSE(clientWaitedForTheEnd);
    EXPECT_EQ(events, (std::vector<SseEvent>{SseDelta{"first"}, SseDelta{"second"}}));
}

TEST_F(IntelligenceApiTest, CancellingAbortsTheRequest)
{
    // Keeps the response open after its first event, so the stream cannot end normally while the
    // client is cancelling it.
    std::promise<void> release;
    auto released = release.get_future().share();
    startWith([released](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("text/event-stream", [released](size_t, httplib::DataSink& sink) {
            send(sink, "event: started\ndata: {}\n\n");
            // The limit stops the handler from waiting forever if the test never gets as far as
            // releasing it.
            released.wait_for(10s);
            sink.done();
            return true;
        });
    });
    CancelToken cancel;
    std::vector<SseEvent> events;
    auto consume = [&]() -> QCoro::Task<> {
        QCORO_FOREACH(SseEvent event, api->compose("t", cancel, "i", std::nullopt, "c")) {
            events.push_back(event);
            // Cancelling from inside the loop means that one event has been delivered and the
            // request is still running. The next step of the loop then has to raise the
            // cancellation.
            cancel.cancel();
        }
    };
    try {
        // The 5 s given here is shorter than the handler's 10 s wait, so the cancellation must
        // take effect while the server still holds the response open.
        runTask(consume(), 5s);
        ADD_FAILURE() << "the cancelled stream ended normally";
    } catch (const NetworkException& error) {
        EXPECT_TRUE(error.isCancellation());
    }
    // Lets the handler finish at once; otherwise it could sit out the rest of its 10 s while the
    // fixture is being torn down.
    release.set_value();
    EXPECT_EQ(events, std::vector<SseEvent>{SseStarted{}});
}

TEST_F(IntelligenceApiTest, RefusedRequestsRaiseApiException)
{
    // Code and message come from the body's error object when it has them. HTML and an empty error
    // object both fall back to "provider_error" and the generic message. Status 201 counts as a
    // refusal even with an event-stream content type, because only 200 is accepted.
    const struct {
        const char* name;
        int status;
        const char* body;
        const char* contentType;
        const char* code;
        const char* message;
    } cases[] = {
        {"platform error", 402, R"({"error":{"code":"insufficient_credits","message":"No credits left.","request_id":"r"}})",
         "application/json", "insufficient_credits", "No credits left."},
        {"HTML", 500, "<html><body>Bad gateway</body></html>", "text/html", "provider_error", "The AI request failed."},
        {"error without members", 401, R"({"error":{}})", "application/json", "provider_error", "The AI request failed."},
        {"status 200 expected exactly", 201, "", "text/event-stream", "provider_error", "The AI request failed."},
    };
    // The handler looks up the case by this index when a request arrives, so one server serves the
    // whole table. The index moves on only after the current request has ended.
    int current = 0;
    startWith([&](const httplib::Request&, httplib::Response& response) {
        response.status = cases[current].status;
        response.set_content(cases[current].body, cases[current].contentType);
    });
    for (; current < static_cast<int>(std::size(cases)); ++current) {
        SCOPED_TRACE(cases[current].name);
        try {
            runTask(collect(api->compose("t", CancelToken(), "i", std::nullopt, "c")));
            ADD_FAILURE() << "no ApiException";
        } catch (const ApiException& error) {
            EXPECT_EQ(error.code(), cases[current].code);
            EXPECT_EQ(error.message(), cases[current].message);
        }
    }
}

// Without any HTTP answer there is no status to report, so the failure arrives as a
// NetworkException carrying Qt's error code, not as an ApiException. It must also stay
// distinguishable from a cancellation.
TEST(IntelligenceApiUnreachable, RaisesTheClientsError)
{
    IntelligenceApi api(QStringLiteral("http://127.0.0.1:%1").arg(test::unusedLocalPort()));
    try {
        runTask(collect(api.improveWriting("t", CancelToken(), std::nullopt, "c")));
        FAIL() << "reached a port where nothing listens";
    } catch (const NetworkException& error) {
        EXPECT_EQ(error.code(), QNetworkReply::ConnectionRefusedError);
        EXPECT_FALSE(error.isCancellation());
    }
}

}  // namespace
}  // namespace fenro
