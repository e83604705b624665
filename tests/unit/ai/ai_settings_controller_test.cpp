#include "core/storage/secure_store.h"
#include "fakes/fake_secure_storage.h"
#include "services/ai/ai_settings_controller.h"
#include "support/local_http_server.h"
#include "support/run_task.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::runTask;

struct AiSettingsFixture {
    AiSettingsFixture()
        : controller({.secrets = std::make_shared<SecureStore>(storage),
                      .keySaved = [this](QString provider) { backedUp.append(provider); },
                      .keyRemoved = [this](QString provider) { forgotten.append(provider); }})
    {
    }

    std::shared_ptr<test::FakeSecureStorage> storage = std::make_shared<test::FakeSecureStorage>();
    QStringList backedUp, forgotten;
    AiSettingsController controller;
};

TEST(AiSettingsController, LoadReadsAStoredModeOnlyWhenItsPrerequisiteIsThere)
{
    const struct {
        const char* name;
        QHash<QString, QString> stored;
        AiSettings expected;
    } cases[] = {
        {"nothing stored", {}, AiSettings{}},
        {"personal without key", {{"ai_mode", "personal"}, {"ai_provider", "openai"}}, {.provider = "openai"}},
        {"personal with key",
         {{"ai_mode", "personal"}, {"ai_provider", "openai"}, {"ai_key_openai", "sk-abcdefghijkl9876"}},
         {.mode = AiProviderMode::personal, .provider = "openai", .maskedKey = "sk-\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u20229876"}},
        {"local without model", {{"ai_mode", "local"}, {"ai_local_url", "http://10.0.0.2:11434"}}, {.localUrl = "http://10.0.0.2:11434"}},
        {"local with empty model", {{"ai_mode", "local"}, {"ai_local_model", ""}}, {.mode = AiProviderMode::local, .localModel = ""}},
        {"unknown mode", {{"ai_mode", "cloud"}, {"ai_local_model", "llama3.2"}}, {.localModel = "llama3.2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AiSettingsFixture fixture;
        fixture.storage->entries = c.stored;

        runTask(fixture.controller.load());

        EXPECT_EQ(fixture.controller.settings(), c.expected);
        EXPECT_EQ(fixture.storage->entries, c.stored);  // a stale mode is not rewritten
    }
}

TEST(AiSettingsController, SetModeRefusesMissingPrerequisitesWithoutWriting)
{
    AiSettingsFixture fixture;
    fixture.storage->entries = {{"ai_mode", "local"}, {"ai_local_model", ""}};
    runTask(fixture.controller.load());

    EXPECT_FALSE(runTask(fixture.controller.setMode(AiProviderMode::personal)));
    EXPECT_FALSE(runTask(fixture.controller.setMode(AiProviderMode::local)));
    EXPECT_EQ(fixture.storage->entries.value("ai_mode"), "local");

    EXPECT_TRUE(runTask(fixture.controller.setMode(AiProviderMode::managed)));
    EXPECT_EQ(fixture.storage->entries.value("ai_mode"), "managed");
    EXPECT_EQ(fixture.controller.settings().mode, AiProviderMode::managed);
}

TEST(AiSettingsController, KeysOfSeveralProvidersAreKeptApart)
{
    AiSettingsFixture fixture;
    runTask(fixture.controller.saveKey("openai", "sk-first-key-0001"));
    runTask(fixture.controller.saveKey("anthropic", "sk-ant-second-0002"));

    EXPECT_EQ(fixture.controller.provider(), "anthropic");
    EXPECT_TRUE(fixture.controller.maskedKey().endsWith("0002"));
    EXPECT_EQ(fixture.controller.personalSubtitle(), "anthropic \u00b7 " + fixture.controller.maskedKey());

    runTask(fixture.controller.deleteKey());

    EXPECT_EQ(fixture.storage->entries.value("ai_key_openai"), "sk-first-key-0001");
    EXPECT_FALSE(fixture.storage->entries.contains("ai_key_anthropic"));
    EXPECT_EQ(fixture.controller.settings(), (AiSettings{.provider = "anthropic"}));
    EXPECT_EQ(fixture.storage->entries.value("ai_mode"), "managed");
}

TEST(AiSettingsController, PersonalProviderGoesOnlyWithPersonalRequests)
{
    AiSettingsFixture fixture;
    runTask(fixture.controller.saveKey("openai", "sk-first-key-0001"));
    runTask(fixture.controller.setLocalEndpoint("llama3.2", "http://127.0.0.1:11434"));

    for (const AiProviderMode mode : {AiProviderMode::managed, AiProviderMode::local}) {
        ASSERT_TRUE(runTask(fixture.controller.setMode(mode)));
        EXPECT_FALSE(runTask(fixture.controller.personalProviderForRequest()));
    }
    ASSERT_TRUE(runTask(fixture.controller.setMode(AiProviderMode::personal)));
    const std::optional<PersonalProvider> personal = runTask(fixture.controller.personalProviderForRequest());
    ASSERT_TRUE(personal);
    EXPECT_EQ(personal->provider, "openai");
    EXPECT_EQ(personal->apiKey, "sk-first-key-0001");

    fixture.storage->entries.remove("ai_key_openai");  // removed outside the application
    EXPECT_FALSE(runTask(fixture.controller.personalProviderForRequest()));
}

TEST(AiSettingsController, StorageFailureLeavesTheStateAsItWas)
{
    AiSettingsFixture fixture;
    fixture.storage->failWrites = true;

    EXPECT_ANY_THROW(runTask(fixture.controller.saveKey("openai", "sk-first-key-0001")));
    EXPECT_ANY_THROW(runTask(fixture.controller.setLocalEndpoint("llama3.2", "http://127.0.0.1:11434")));

    EXPECT_EQ(fixture.controller.settings(), AiSettings{});
}

TEST(AiSettingsController, CardActionsTrimSkipBlanksAndFollowWithTheVault)
{
    AiSettingsFixture fixture;
    fixture.controller.saveKeyAndUse("gemini", "   ");
    fixture.controller.saveLocalEndpointAndUse(" ", "http://127.0.0.1:11434");
    test::drainEvents();
    EXPECT_TRUE(fixture.storage->entries.isEmpty());

    fixture.controller.saveKeyAndUse("gemini", "  gemini-key-123456 \n");
    test::drainEvents();
    EXPECT_EQ(fixture.storage->entries.value("ai_key_gemini"), "gemini-key-123456");
    EXPECT_EQ(fixture.controller.modeName(), "personal");
    EXPECT_EQ(fixture.backedUp, QStringList{"gemini"});

    fixture.controller.removeKey();
    test::drainEvents();
    EXPECT_EQ(fixture.controller.modeName(), "managed");
    EXPECT_EQ(fixture.forgotten, QStringList{"gemini"});

    fixture.controller.saveLocalEndpointAndUse(" llama3.2 ", " http://127.0.0.1:11434 ");
    test::drainEvents();
    EXPECT_EQ(fixture.controller.localSubtitle(), "llama3.2 \u00b7 http://127.0.0.1:11434");
    EXPECT_EQ(fixture.controller.modeName(), "local");
}

TEST(AiSettingsController, ConnectionTestReportsWhatTheEndpointAnswers)
{
    test::LocalHttpServer ollama;
    ollama.routes().Get("/api/tags", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"models":[]})", "application/json");
    });
    ollama.start();
    const QString nowhere = "http://127.0.0.1:" + QString::number(test::unusedLocalPort());

    AiSettingsFixture fixture;
    QSignalSpy tested(&fixture.controller, &AiSettingsController::connectionTested);
    fixture.controller.testConnection(" " + ollama.url() + " ");
    ASSERT_TRUE(tested.wait(10000));
    EXPECT_EQ(tested.takeFirst().at(0).toString(), "Connected.");

    fixture.controller.testConnection(nowhere);
    ASSERT_TRUE(tested.wait(10000));
    EXPECT_TRUE(tested.takeFirst().at(0).toString().startsWith("Cannot reach Ollama: "));
    EXPECT_EQ(fixture.controller.settings(), AiSettings{});
}

}  // namespace
}  // namespace fenro
