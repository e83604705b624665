#include "fakes/fake_secure_storage.h"
#include "fakes/manual_clock.h"
#include "services/ai/ai_settings_controller.h"
#include "mail/sync/in_memory_message_store.h"
#include "main/fenro_application.h"
#include "support/run_task.h"

#include <gtest/gtest.h>
#include <QTest>

namespace fenro {
namespace {

// A user who chose the local model keeps it from the moment the application
// starts, before any settings screen is opened.
TEST(StartupSettings, TheChosenAiModeIsInForceOnceTheApplicationHasStarted)
{
    auto storage = std::make_shared<test::FakeSecureStorage>();
    storage->entries = {{"ai_mode", "local"}, {"ai_local_model", "llama3.2"}};
    auto clock = std::make_shared<test::ManualClock>();
    FenroApplication application{AppContainer::Builders{
        .secureStorage = [storage] { return storage; },
        .openDatabaseStore = [](SecureStore&) -> QCoro::Task<std::shared_ptr<MessageStore>> {
            co_return std::make_shared<InMemoryMessageStore>();
        },
        .clock = clock,
        .timers = clock,
    }};

    test::runTask(application.start());
    QTest::qWait(50);

    EXPECT_EQ(application.container().aiSettings()->settings().mode, AiProviderMode::local);
    EXPECT_EQ(application.container().aiSettings()->settings().localModel, "llama3.2");
}

}  // namespace
}  // namespace fenro
