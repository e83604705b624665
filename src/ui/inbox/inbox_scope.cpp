/*
 * Fills the bundle of services the inbox view-models work with from the application scope. Most
 * are handed over as they are at this moment, while the composer and the reader are looked up
 * again at each call. They can therefore be installed after the bundle is made, and without them
 * the calls do nothing.
 */
#include "ui/inbox/inbox_scope.h"

#include "ui/app/app_scope.h"
#include "services/signin/oauth_clients.h"
#include "ui/composer/composer_launcher.h"
#include "ui/inbox/message_route.h"
#include "ui/app/screen_services.h"

namespace fenro {

InboxServices inboxServicesOf(AppScope& scope)
{
    ScreenServices& services = scope.services();
    // Read once, so the two availability flags stay as they are for the life of this bundle.
    const OAuthClients clients = OAuthClients::configured();
    return InboxServices{
        .mail = services.mailController(),
        .clock = services.clock(),
        .selection = services.selectedMessage(),
        .searchQuery = services.searchQuery(),
        .discovery = services.serverDiscovery(),
        .notices = scope.sharedNotices(),
        .undoLast =
            [notices = scope.sharedNotices()] {
                // A notice may offer another action, so only one labelled with this same
                // translation of "Undo" is triggered.
                if (notices->actionLabel() == QObject::tr("Undo"))
                    notices->triggerAction();
            },
        .openComposer =
            [](ReplySeed seed) {
                if (ComposerLauncher* composer = ComposerLauncher::installed())
                    composer->open(std::move(seed), std::nullopt);
            },
        .openMailto =
            [](MailtoLink link) {
                if (ComposerLauncher* composer = ComposerLauncher::installed())
                    composer->openMailtoLink(link);
            },
        .openInReader =
            [](QString accountId, QString remoteId) {
                if (MessageRoute* reader = MessageRoute::installed())
                    reader->openMessage(accountId, remoteId);
            },
        .urlLauncher = services.urlLauncher(),
        .assistance =
            []() -> std::shared_ptr<WritingAssistanceServices> {
                ComposerLauncher* composer = ComposerLauncher::installed();
                return composer ? composer->assistance() : nullptr;
            },
        .signedIn = scope.signedInAccountSource(),
        .gmailAvailable = !clients.googleClientId.isEmpty(),
        .microsoftAvailable = !clients.microsoftClientId.isEmpty(),
    };
}

}  // namespace fenro
