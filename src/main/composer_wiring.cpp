/*
 * Hooks a ComposerLauncher up to the application's services by filling its Services struct with
 * small callbacks. The mail, store, correspondent and assistance callbacks ask the container when
 * they are called, while the file picker and the clock are fetched once, as the launcher is made.
 * The callbacks hold `container` by reference, so it must outlive the launcher.
 */
#include "main/composer_wiring.h"

#include "ui/app/notices.h"
#include "core/native/file_picker.h"
#include "services/ai/intelligence_api.h"
#include "ui/composer/composer_launcher.h"
#include "ui/composer/session_writing_assistance.h"
#include "store/contracts/message_store.h"
#include "main/app_container.h"

namespace fenro {

namespace {

std::shared_ptr<IntelligenceApi> intelligenceApiFor(const AppContainer& container)
{
    // With no URL configured the default constructor is used, so a blank URL is not passed on.
    return container.aiUrl().isEmpty() ? std::make_shared<IntelligenceApi>()
                                       : std::make_shared<IntelligenceApi>(container.aiUrl());
}

}  // namespace

std::unique_ptr<ComposerLauncher> makeComposerLauncher(AppContainer& container, std::shared_ptr<Notices> notices)
{
    // Built on first use and shared by every sheet.
    auto assistance = std::make_shared<std::shared_ptr<WritingAssistanceServices>>();
    return std::make_unique<ComposerLauncher>(ComposerLauncher::Services{
        .mail = [&container] { return container.mailController(); },
        .accountStore = [&container] { return storeRole<AccountStore>(container.messageStore()); },
        .pickFiles = [picker = container.filePicker()]() -> QCoro::Task<std::vector<QString>> {
            // Without a picker the result is an empty list, not an error.
            if (!picker)
                co_return std::vector<QString>{};
            const QStringList paths = co_await picker->pickFiles(QStringLiteral("Attach a file"));
            co_return std::vector<QString>(paths.begin(), paths.end());
        },
        .notices = std::move(notices),
        .assistance =
            [&container, assistance] {
                // The outer shared_ptr is a box that copies of this callback have in common, so an
                // object built through one copy is found by the others.
                if (!*assistance)
                    *assistance = std::make_shared<SessionWritingAssistance>(SessionWritingAssistance::Services{
                        .session = container.session(),
                        .aiSettings = container.aiSettings(),
                        .platformApi = container.platformApi(),
                        .intelligenceApi = intelligenceApiFor(container),
                    });
                return *assistance;
            },
        .clock = container.clock(),
        .correspondents = [&container](QString text) -> QCoro::Task<std::vector<Correspondent>> {
            auto people = co_await storeRole<SenderRuleStore>(container.messageStore());
            co_return co_await people->correspondentsMatching(std::move(text), RecipientCompletion::mostOffered);
        },
    });
}

}  // namespace fenro
