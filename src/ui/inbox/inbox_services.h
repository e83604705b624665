#pragma once

#include "ui/app/notices.h"
#include "ui/app/signed_in_account_source.h"
#include "mail/composing/reply_seed.h"
#include "parsers/mailto_link.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace fenro {

class Clock;
class MailController;
class SearchQuery;
class SelectedMessage;
class ServerDiscovery;
class UrlLauncher;
class WritingAssistanceServices;

// What the inbox and reading view-models use. The application fills it from
// its service container; tests fill it with fakes.
struct InboxServices {
    std::shared_ptr<MailController> mail{};
    std::shared_ptr<Clock> clock{};
    std::shared_ptr<SelectedMessage> selection{};
    std::shared_ptr<SearchQuery> searchQuery{};
    // Finds the servers of an address for the IMAP dialog.
    std::shared_ptr<ServerDiscovery> discovery{};
    // Where the floating notices go.
    std::shared_ptr<Notices> notices{};
    // Takes the Undo of the notice on screen, when it offers one.
    std::function<void()> undoLast{};
    // Opens the composer with an answer's seed.
    std::function<void(ReplySeed seed)> openComposer{};
    // Opens the composer with a new message filled in from a mailto: link.
    std::function<void(MailtoLink link)> openMailto{};
    // Opens a stored message in the reader by its key, wherever it is kept.
    std::function<void(QString accountId, QString remoteId)> openInReader{};
    std::shared_ptr<UrlLauncher> urlLauncher{};
    // The writing assistance, for what the reader asks of it; none when the
    // application has no composer (tests).
    std::function<std::shared_ptr<WritingAssistanceServices>()> assistance{};
    // Who is signed in to the platform, where the application knows it.
    QPointer<SignedInAccountSource> signedIn{};
    // Whether a Google and a Microsoft OAuth client id are configured.
    bool gmailAvailable = false;
    bool microsoftAvailable = false;
};

}  // namespace fenro
