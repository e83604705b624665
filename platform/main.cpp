// fenro-platform: the development stand-in for the Fenro platform server and
// its AI service. See README.md.
#include "ai_routes.h"
#include "api_routes.h"
#include "bounded_server.h"
#include "credentials.h"
#include "envelope.h"
#include "platform_store.h"
#include "text_generator.h"

#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <thread>

namespace fenro::platform_server {
namespace {

constexpr const char* loopback = "127.0.0.1";
// One MiB; a larger body is answered with 413 in the error envelope.
constexpr size_t maxRequestBytes = 1024 * 1024;
constexpr size_t minPasswordLength = 8;

const char* const usage =
    "usage:\n"
    "  fenro-platform serve [--db FILE] [--platform-port N] [--ai-port N] [--ready-file FILE]\n"
    "                       [--ollama-url http://HOST:PORT --ollama-model NAME]\n"
    "  fenro-platform add-user EMAIL [--name NAME] [--db FILE]   (password on standard input)\n"
    "Ports default to 8010 (platform) and 8080 (AI); 0 picks a free port. Both bind 127.0.0.1 only.\n";

// The command line after parsing. Options are stored without their leading dashes and as plain
// text, so numbers are converted only where they are used.
struct Options {
    std::string command{};
    std::string email{};
    std::map<std::string, std::string> values{};

    std::string value(const std::string& name, const std::string& fallback) const
    {
        const auto found = values.find(name);
        return found == values.end() ? fallback : found->second;
    }
};

std::string defaultDatabasePath()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // An empty XDG_DATA_HOME counts as unset. With HOME=/home/ann the base is then
    // /home/ann/.local/share, and without HOME it lies below the working directory.
    const std::filesystem::path base = dataHome && *dataHome ? dataHome : std::string(home ? home : ".") + "/.local/share";
    // SQLite creates a missing database file but not the directories above it.
    std::filesystem::create_directories(base / "fenro-platform");
    return (base / "fenro-platform" / "platform.db").string();
}

// Gives no value for any command line it cannot use, and main then prints the usage text.
std::optional<Options> parse(int argc, char** argv)
{
    if (argc < 2)
        return std::nullopt;
    Options options{.command = argv[1]};
    int index = 2;
    if (options.command == "add-user") {
        if (argc < 3)
            return std::nullopt;
        options.email = argv[index++];
    } else if (options.command != "serve") {
        return std::nullopt;
    }
    // Options come as name and value pairs. "serve --db x" has argc 4 and moves index from 2 to 4,
    // which matches at the end; "serve --db" has argc 3, leaves index at 2 and is refused.
    for (; index + 1 < argc; index += 2) {
        const std::string name = argv[index];
        if (name.rfind("--", 0) != 0)
            return std::nullopt;
        // An option given twice keeps its last value.
        options.values[name.substr(2)] = argv[index + 1];
    }
    return index == argc ? std::optional(options) : std::nullopt;
}

// Returns the exit code of the process: 2 for a password that is too short, 1 for an address
// already in use. The password length is counted in bytes, and the store is opened only once that
// check has passed.
int addUser(const Options& options)
{
    std::string password;
    std::getline(std::cin, password);
    if (password.size() < minPasswordLength) {
        std::cerr << "fenro-platform: the password (first line of standard input) needs at least 8 characters\n";
        return 2;
    }
    const std::string name = options.value("name", options.email.substr(0, options.email.find('@')));
    PlatformStore store(options.value("db", defaultDatabasePath()));
    if (!store.addUser(options.email, name, hashPassword(password))) {
        std::cerr << "fenro-platform: a user with that e-mail address exists already\n";
        return 1;
    }
    std::cout << "added " << options.email << "\n";
    return 0;
}

// Call this after the real routes are added: the library tries handlers in the order of
// registration, and these patterns would otherwise catch the requests first.
void answerUnknownRoutes(httplib::Server& server)
{
    auto notFound = [](const httplib::Request&, httplib::Response& response) {
        sendError(response, 404, "not_found", "There is nothing at this address.");
    };
    server.Get(".*", notFound);
    server.Post(".*", notFound);
    server.Put(".*", notFound);
    server.Delete(".*", notFound);
    // Details of the exception go to standard error only, while the client gets a general text and
    // a request id.
    server.set_exception_handler([](const httplib::Request& request, httplib::Response& response, std::exception_ptr failure) {
        // The text names the failing step (SQL errors carry no bound values).
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            std::cerr << "fenro-platform: " << request.method << " " << request.path << " failed: " << error.what() << std::endl;
        } catch (...) {
            std::cerr << "fenro-platform: " << request.method << " " << request.path << " failed" << std::endl;
        }
        sendError(response, 500, "internal_error", "Something went wrong.");
    });
    server.set_payload_max_length(maxRequestBytes);
    answerErrorsWithTheEnvelope(server);
}

// Returns the port actually bound, or a value of 0 or less on failure. Text that does not start
// with a number makes std::stoi throw, which main reports before exiting with 1.
int bindLoopback(httplib::Server& server, const std::string& port)
{
    const int wanted = std::stoi(port);
    if (wanted == 0)
        return server.bind_to_any_port(loopback);
    return server.bind_to_port(loopback, wanted) ? wanted : -1;
}

std::unique_ptr<TextGenerator> generatorFor(const Options& options)
{
    const std::string url = options.value("ollama-url", "");
    // Without an address the text is transformed locally. Otherwise the forwarder's constructor
    // may throw on a bad address, which ends the program before a port is bound.
    if (url.empty())
        return std::make_unique<DevelopmentTransform>();
    return std::make_unique<OllamaForwarder>(url, options.value("ollama-model", "llama3.2"));
}

int serve(const Options& options)
{
    // The store and the generator are declared before the servers so that they are destroyed after
    // them, as the routes are handed references to both.
    PlatformStore store(options.value("db", defaultDatabasePath()));
    const auto generator = generatorFor(options);
    BoundedServer platform, ai;
    addPlatformRoutes(platform, store);
    addAiRoutes(ai, store, *generator);
    answerUnknownRoutes(platform);
    answerUnknownRoutes(ai);
    // Both ports are bound before either server listens. A failure can then return while no thread
    // is running, and the real numbers are known for the ready file even when 0 was asked for.
    const int platformPort = bindLoopback(platform, options.value("platform-port", "8010"));
    const int aiPort = bindLoopback(ai, options.value("ai-port", "8080"));
    if (platformPort <= 0 || aiPort <= 0) {
        std::cerr << "fenro-platform: cannot listen on 127.0.0.1 (port taken?)\n";
        return 1;
    }
    std::cout << "fenro-platform: platform on http://127.0.0.1:" << platformPort << ", AI service on http://127.0.0.1:"
              << aiPort << (dynamic_cast<DevelopmentTransform*>(generator.get()) ? " (development transform)" : " (Ollama)")
              << std::endl;
    // Listening blocks, so the AI server gets a thread of its own and the platform server keeps
    // the main one.
    std::thread aiThread([&ai] { ai.listen_after_bind(); });
    const std::string readyFile = options.value("ready-file", "");
    if (!readyFile.empty()) {
        const std::string partial = readyFile + ".partial";
        std::ofstream(partial) << "PLATFORM_PORT=" << platformPort << "\nAI_PORT=" << aiPort << "\n";
        // The temporary stream is closed at the end of its statement, so the file is complete
        // before it takes its final name. A program waiting for that name does not see half of it.
        std::filesystem::rename(partial, readyFile);
    }
    platform.listen_after_bind();
    // Reached once the platform server has stopped. The AI server must be stopped before the join,
    // which would otherwise wait forever, and destroying a thread that was not joined would
    // terminate the program.
    ai.stop();
    aiThread.join();
    return 0;
}

}  // namespace
}  // namespace fenro::platform_server

int main(int argc, char** argv)
{
    using namespace fenro::platform_server;
    const auto options = parse(argc, argv);
    if (!options) {
        std::cerr << usage;
        return 2;
    }
    // Exceptions thrown while starting up, such as a bad port number, end here as one line on
    // standard error and exit code 1.
    try {
        return options->command == "add-user" ? addUser(*options) : serve(*options);
    } catch (const std::exception& error) {
        std::cerr << "fenro-platform: " << error.what() << "\n";
        return 1;
    }
}
