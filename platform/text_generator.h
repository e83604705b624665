#pragma once

#include <functional>
#include <string>

namespace fenro::platform_server {

// What the AI service is asked to do with a text.
struct GenerationInput {
    std::string content{};
    std::string instruction{};  // empty for a rewrite
};

// Produces the answer text piece by piece. `emit` returns false when the
// client has gone, and the generator then stops. Failures are thrown as
// std::runtime_error with a text for the client.
class TextGenerator {
public:
    using Emit = std::function<bool(const std::string& piece)>;
    virtual ~TextGenerator() = default;
    virtual void generate(const GenerationInput& input, const Emit& emit) = 0;
};

// The deterministic development transform (see README.md).
class DevelopmentTransform final : public TextGenerator {
public:
    void generate(const GenerationInput& input, const Emit& emit) override;
    // The whole answer at once.
    static std::string transform(const GenerationInput& input);
};

// Forwards to an Ollama-compatible server at a plain-HTTP address.
class OllamaForwarder final : public TextGenerator {
public:
    OllamaForwarder(std::string baseUrl, std::string model);
    void generate(const GenerationInput& input, const Emit& emit) override;

private:
    std::string baseUrl_;
    std::string model_;
};

}  // namespace fenro::platform_server
