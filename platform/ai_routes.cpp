/*
 * Serves the two AI endpoints as event streams paid for with credits. A request first passes
 * acceptJob, which resolves the bearer token to a user, validates the body and spends the credit;
 * a refusal there is still an ordinary error response. An accepted job is then handed to a content
 * provider that httplib runs after the handler has returned, and streamAnswer writes the events
 * from it. Once streaming has begun, a generator failure can only be reported as an event inside
 * the stream.
 */
#include "ai_routes.h"

#include "credentials.h"
#include "envelope.h"

#include <chrono>
#include <memory>

namespace fenro::platform_server {

namespace {

// Compared with std::string sizes, so the limit counts bytes, not characters.
constexpr size_t maxContentLength = 100 * 1000;
constexpr std::int64_t creditsPerRequest = 1;

struct AiJob {
    std::int64_t userId = 0;
    GenerationInput input{};
    bool managed = true;  // false when the user brings a personal provider key
    std::string requestId{};
};

std::int64_t secondsNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

bool writeEvent(httplib::DataSink& sink, const char* name, const Json& data)
{
    // dump() without an indent gives one line and escapes newlines inside strings, so a single
    // data line is enough; the blank line ends the event.
    const std::string event = std::string("event: ") + name + "\ndata: " + data.dump() + "\n\n";
    return sink.write(event.data(), event.size());
}

// Counts whitespace-separated words, the development stand-in for tokens.
std::int64_t wordCount(const std::string& text)
{
    std::int64_t words = 0;
    bool inWord = false;
    for (const char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\r';
        // A word is counted where a non-blank follows a blank or the start, so "a  b\n" gives 2
        // and an empty text gives 0.
        words += !blank && !inWord ? 1 : 0;
        inWord = !blank;
    }
    return words;
}

void streamAnswer(PlatformStore& store, TextGenerator& generator, const AiJob& job, httplib::DataSink& sink)
{
    if (!writeEvent(sink, "started", {{"request_id", job.requestId}}))
        return;
    std::string answer;
    try {
        // The callback passes the result of the write back, so a generator can stop once the
        // client no longer reads; DevelopmentTransform does so.
        generator.generate(job.input, [&](const std::string& piece) {
            answer += piece;
            return writeEvent(sink, "delta", {{"text", piece}});
        });
    } catch (const std::exception& error) {
        // Only managed jobs paid in acceptJob, so a job with a personal key must not be refunded.
        if (job.managed)
            store.refundCredits(job.userId, creditsPerRequest);
        writeEvent(sink, "error", {{"code", "provider_error"}, {"message", error.what()}, {"request_id", job.requestId}});
        sink.done();
        return;
    }
    const std::int64_t credits = job.managed ? creditsPerRequest : 0;
    writeEvent(sink, "usage",
               {{"credits_used", credits}, {"input_tokens", wordCount(job.input.content)}, {"output_tokens", wordCount(answer)}});
    writeEvent(sink, "completed", {{"request_id", job.requestId}});
    sink.done();
}

// Validates the request; answers the error envelope and returns none when it
// cannot be served.
std::optional<AiJob> acceptJob(PlatformStore& store, const httplib::Request& request, httplib::Response& response,
                               bool withInstruction)
{
    const std::string token = bearerToken(request);
    // The store is asked by hash, and an empty token is refused without a lookup.
    const auto userId = token.empty() ? std::nullopt : store.userOfIntelligenceToken(tokenHash(token), secondsNow());
    if (!userId) {
        sendError(response, 401, "unauthenticated", "The AI token is missing, unknown or expired.");
        return std::nullopt;
    }
    const auto body = jsonBody(request, response);
    if (!body)
        return std::nullopt;
    const auto content = body->find("content");
    // Without an instruction requirement (rewrite) this is true whatever the body holds, and an
    // instruction sent anyway is dropped when the job is built.
    const bool instructionOk = !withInstruction || hasText(*body, "instruction", maxContentLength);
    if (content == body->end() || !content->is_string() || content->get_ref<const std::string&>().size() > maxContentLength
        || !instructionOk) {
        sendError(response, 400, "invalid_request", withInstruction ? "Content and instruction are required." : "Content is required.");
        return std::nullopt;
    }
    const auto provider = body->find("provider");
    // A provider that is not an object or has no usable api_key is no error: the request counts as
    // managed and costs a credit.
    const bool personal = provider != body->end() && provider->is_object() && hasText(*provider, "api_key", maxContentLength);
    // The credit is taken before the answer starts (and given back when the
    // generation fails), so parallel requests cannot overdraw the balance.
    if (!personal && !store.spendCredits(*userId, creditsPerRequest)) {
        // Spending is the last check, so a request refused with 400 or 401 costs nothing.
        sendError(response, 402, "insufficient_credits", "You have no AI credits left.");
        return std::nullopt;
    }
    // The values are positional and must follow the field order of AiJob and GenerationInput.
    return AiJob{*userId,
                 {content->get<std::string>(), withInstruction ? body->at("instruction").get<std::string>() : std::string()},
                 !personal,
                 newPublicId("req")};
}

httplib::Server::Handler aiHandler(PlatformStore& store, TextGenerator& generator, bool withInstruction)
{
    return [&store, &generator, withInstruction](const httplib::Request& request, httplib::Response& response) {
        auto job = acceptJob(store, request, response, withInstruction);
        if (!job)
            return;
        response.set_header("Cache-Control", "no-store");
        // The provider outlives this handler call, so it owns the job through a shared pointer,
        // while store and generator are references that must outlive the server.
        response.set_chunked_content_provider(
            "text/event-stream", [&store, &generator, job = std::make_shared<AiJob>(std::move(*job))](size_t, httplib::DataSink& sink) {
                streamAnswer(store, generator, *job, sink);
                return true;
            });
    };
}

}  // namespace

void addAiRoutes(httplib::Server& server, PlatformStore& store, TextGenerator& generator)
{
    server.Post("/v1/ai/compose", aiHandler(store, generator, true));
    server.Post("/v1/ai/rewrite", aiHandler(store, generator, false));
}

}  // namespace fenro::platform_server
