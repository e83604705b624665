#include "features/inbox/presentation/inbox_scope.h"

#include "app/app_scope.h"
#include "core/config/build_config.h"
#include "features/composer/presentation/composer_launcher.h"
#include "main/app_container.h"

#include <QPointer>

namespace fenro {

InboxServices inboxServicesOf(AppScope& scope)
{
    AppContainer& container = scope.container();
    QPointer<NoticeCenter> notices(scope.notices());
    return InboxServices{
        .mail = container.mailController(),
        .clock = container.clock(),
        .selection = container.selectedMessage(),
        .searchQuery = container.searchQuery(),
        .notify =
            [notices](QString text, QString actionLabel, std::function<void()> onAction) {
                if (notices)
                    notices->show(text, actionLabel, std::move(onAction));
            },
        .openComposer =
            [](ReplySeed seed) {
                if (ComposerLauncher* composer = ComposerLauncher::installed())
                    composer->open(std::move(seed), std::nullopt);
            },
        .urlLauncher = container.urlLauncher(),
        .gmailAvailable = build_config::googleClientId[0] != '\0',
        .microsoftAvailable = build_config::microsoftClientId[0] != '\0',
    };
}

}  // namespace fenro
