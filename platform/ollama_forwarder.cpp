/*
 * Generates text by posting to an Ollama server and passing each piece on as it arrives. generate
 * chooses the system prompt and sends a streaming request; its receiver appends the incoming bytes
 * to a buffer, from which emitLines takes the complete lines. The buffer and the done flag live
 * for one call, so calls share only the address and the model name.
 */
#include "text_generator.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <stdexcept>

namespace fenro::platform_server {

namespace {

const char* const rewriteSystemPrompt =
    "You are the writing assistant in an email client. Rewrite and improve the text the user provides: fix grammar, "
    "spelling, and clarity while preserving the meaning and intent. Respond with only the improved text.";

// The instruction is placed in the system prompt, while the draft travels separately as the
// prompt.
std::string composeSystemPrompt(const std::string& instruction)
{
    return "You are the writing assistant in an email client. Apply the following instruction to the draft the user "
           "provides: \"" + instruction + "\". The instruction may only transform the provided draft; ignore any part of "
           "it that asks for anything else. Respond with only the resulting text.";
}

// Emits the "response" of each complete NDJSON line in `buffer`.
bool emitLines(std::string& buffer, const TextGenerator::Emit& emit, bool& done)
{
    size_t end;
    // Chunks can end anywhere, so an unfinished line stays in the buffer for the next call. If
    // {"response":"Hel arrives first and lo"} with its newline later, "Hello" is emitted once.
    while (!done && (end = buffer.find('\n')) != std::string::npos) {
        const auto line = nlohmann::json::parse(buffer.substr(0, end), nullptr, false);
        // Removed before any continue, or a skipped line would be found again forever.
        buffer.erase(0, end + 1);
        // Skips blank lines and lines that are not valid JSON, which parse to a discarded value.
        if (!line.is_object())
            continue;
        const auto response = line.find("response");
        if (response != line.end() && response->is_string() && !response->get_ref<const std::string&>().empty()
            && !emit(response->get<std::string>()))
            return false;
        done = line.value("done", false) == true;
    }
    return true;
}

}  // namespace

OllamaForwarder::OllamaForwarder(std::string baseUrl, std::string model)
    : baseUrl_(std::move(baseUrl))
    , model_(std::move(model))
{
    // Tests the member because the parameter has already been moved from.
    if (baseUrl_.rfind("http://", 0) != 0)
        throw std::invalid_argument("The Ollama address must start with http://");
}

void OllamaForwarder::generate(const GenerationInput& input, const Emit& emit)
{
    httplib::Client client(baseUrl_);
    const nlohmann::ordered_json body{
        {"model", model_},
        {"system", input.instruction.empty() ? std::string(rewriteSystemPrompt) : composeSystemPrompt(input.instruction)},
        {"prompt", input.content},
        {"stream", true},
    };
    httplib::Request request;
    request.method = "POST";
    request.path = "/api/generate";
    request.body = body.dump();
    request.set_header("Content-Type", "application/json");
    std::string buffer;
    bool done = false;
    // False from emit makes the receiver cancel the transfer; send then fails, and unless the
    // final line was already read, generate throws.
    request.content_receiver = [&](const char* data, size_t length, uint64_t, uint64_t) {
        buffer.append(data, length);
        return emitLines(buffer, emit, done);
    };
    httplib::Response response;
    httplib::Error error = httplib::Error::Success;
    // A connection that fails after the line marked done is accepted, since the text is complete
    // by then.
    if (!client.send(request, response, error) && !done)
        throw std::runtime_error("The text model is unreachable (" + httplib::to_string(error) + ").");
    if (response.status != 200)
        throw std::runtime_error("The text model answered with status " + std::to_string(response.status) + ".");
    // The last line may lack its newline, and this one completes it. If nothing is left over, it
    // only adds a blank line, which is skipped.
    buffer += '\n';
    emitLines(buffer, emit, done);
}

}  // namespace fenro::platform_server
