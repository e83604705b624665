/*
 * Gives the app frame its navigation entries, counts, selected place, account row and layout
 * choice, and passes clicks on to the router, the theme and the mail app. It follows the router,
 * the mail controller and the signed-in account source of one scope. The counts, mail accounts and
 * account row are kept as copies, so a mail update that alters none of them emits nothing. The
 * watch methods run when a scope is set and again when it replaces the object they listen to.
 */
#include "ui/shell/adaptive_shell_view_model.h"

#include "core/config/build_config.h"
#include "core/native/url_launcher.h"
#include "mail/controller/mail_controller.h"
#include "ui/shell/shell_navigation.h"
#include "ui/app/signed_in_account_source.h"
#include "ui/app/screen_services.h"

#include <QUrl>
#include <QVariantMap>

namespace fenro {
namespace {

const QString helpUnavailableText = QStringLiteral("Could not open your mail app. Write to %1.");

// An entry of kind none counts as 0, like one with nothing waiting.
int countFor(NavCount kind, int unread, int screening)
{
    switch (kind) {
    case NavCount::unread:
        return unread;
    case NavCount::screening:
        return screening;
    case NavCount::none:
        break;
    }
    return 0;
}

// An empty text stands for a count that shownCount() does not want shown; countsOf() relies on
// this to leave the entry out.
QString shownText(int count)
{
    const auto shown = shownCount(count);
    return shown ? QString::number(*shown) : QString();
}

// The counts are not part of the entries: they change with the mail while these stay the same, and
// countsOf() delivers them by path.
QVariantList describe(const std::vector<NavDestination>& destinations)
{
    QVariantList items;
    for (const NavDestination& item : destinations) {
        items.append(QVariantMap{
            {QStringLiteral("label"), item.label},
            {QStringLiteral("path"), item.path},
            {QStringLiteral("icon"), item.icon},
            {QStringLiteral("selectedIcon"), item.selectedIcon},
            {QStringLiteral("gapBefore"), item.gapBefore},
        });
    }
    return items;
}

}  // namespace

AdaptiveShellViewModel::AdaptiveShellViewModel(QObject* parent) : QObject(parent) {}

AdaptiveShellViewModel::~AdaptiveShellViewModel() = default;

void AdaptiveShellViewModel::setScope(AppScope* scope)
{
    if (scope == scope_)
        return;
    // Keeps a scope that was left behind from calling the watch methods, which read scope_ and not
    // the sender.
    if (scope_)
        scope_->disconnect(this);
    scope_ = scope;
    if (scope_) {
        connect(scope_->router(), &AppRouter::locationChanged, this, &AdaptiveShellViewModel::navigationChanged);
        watchMail();
        watchSession();
        connect(scope_, &AppScope::signedInAccountSourceChanged, this, &AdaptiveShellViewModel::watchSession);
        connect(scope_, &AppScope::mailControllerReplaced, this, &AdaptiveShellViewModel::watchMail);
    }
    // Both signals are sent for a null scope too, so bindings see the location fall back to "".
    emit scopeChanged();
    emit navigationChanged();
}

void AdaptiveShellViewModel::watchMail()
{
    const auto controller = scope_->services().mailController();
    connect(controller.get(), &MailController::stateChanged, this, &AdaptiveShellViewModel::showMailState);
    // The signal reports later changes only, so the present state is shown once by hand.
    showMailState(controller->state());
}

void AdaptiveShellViewModel::watchSession()
{
    // This method runs again when the scope reports a changed source. The unique connection keeps
    // a source that is met twice from refreshing the account twice per change.
    if (SignedInAccountSource* source = scope_->signedInAccountSource())
        connect(source, &SignedInAccountSource::signedInAccountChanged, this, &AdaptiveShellViewModel::refreshAccount,
                Qt::UniqueConnection);
    refreshAccount();
}

void AdaptiveShellViewModel::showMailState(const MailState& state)
{
    const int unread = state.unreadCount();
    const int screening = state.screeningCount();
    // Both counts share one signal, so they are stored together before it is sent and a binding
    // cannot read one new and one old value.
    if (unread != unread_ || screening != screening_) {
        unread_ = unread;
        screening_ = screening;
        emit navigationChanged();
    }
    // The account row is built from these accounts too, so it is refreshed only after the new list
    // is stored.
    if (state.accounts != mailAccounts_) {
        mailAccounts_ = state.accounts;
        refreshAccount();
    }
}

void AdaptiveShellViewModel::refreshAccount()
{
    SignedInAccountSource* source = scope_ ? scope_->signedInAccountSource() : nullptr;
    // With no scope or no source, the signed-in account is passed as empty and the row is worked
    // out from the mail accounts alone.
    auto account = accountRowFor(source ? source->signedInAccount() : std::nullopt, mailAccounts_);
    if (account == account_)
        return;
    account_ = std::move(account);
    emit accountChanged();
}

void AdaptiveShellViewModel::setAvailableWidth(qreal width)
{
    // Ignores rounding noise while resizing: 800 and 800.0000000001 count as equal, 800 and 800.5
    // do not.
    if (qFuzzyCompare(width, width_))
        return;
    width_ = width;
    emit layoutChanged();
}

bool AdaptiveShellViewModel::desktop() const
{
    return usesDesktopLayout(width_);
}

QString AdaptiveShellViewModel::location() const
{
    return scope_ ? scope_->router()->location() : QString();
}

QVariantList AdaptiveShellViewModel::sidebarItems() const
{
    return describe(sidebarDestinations());
}

QVariantList AdaptiveShellViewModel::compactItems() const
{
    return describe(compactDestinations());
}

QString AdaptiveShellViewModel::selectedSidebarPath() const
{
    const QString here = location();
    // The first entry that matches wins, so the order of the destinations matters if several do.
    // No match gives "", and no entry is selected.
    for (const NavDestination& item : sidebarDestinations()) {
        if (isSelected(item, here))
            return item.path;
    }
    return {};
}

QVariantMap AdaptiveShellViewModel::countsOf(const std::vector<NavDestination>& destinations) const
{
    QVariantMap counts;
    for (const NavDestination& item : destinations) {
        const QString text = shownText(countFor(item.count, unread_, screening_));
        // A path without a shown count is missing from the map instead of holding an empty text.
        if (!text.isEmpty())
            counts.insert(item.path, text);
    }
    return counts;
}

QVariantMap AdaptiveShellViewModel::sidebarCounts() const
{
    return countsOf(sidebarDestinations());
}

QVariantMap AdaptiveShellViewModel::compactBadges() const
{
    return countsOf(compactDestinations());
}

int AdaptiveShellViewModel::compactIndex() const
{
    return compactIndexFor(location());
}

void AdaptiveShellViewModel::navigate(const QString& path)
{
    if (scope_)
        scope_->router()->go(path);
}

void AdaptiveShellViewModel::chooseTheme(const QString& mode)
{
    // Any mode other than "light" or "dark" is ignored and leaves the theme as it is.
    if (scope_ && (mode == QLatin1String("light") || mode == QLatin1String("dark")))
        scope_->theme()->setMode(mode);
}

void AdaptiveShellViewModel::openHelp()
{
    if (!scope_)
        return;
    const QString address = QString::fromUtf8(build_config::supportEmail);
    const auto launcher = scope_->services().urlLauncher();
    // A missing launcher and a failed launch end alike: a notice gives the address, so the user
    // can still write by hand.
    if (!launcher || !launcher->open(QUrl(QStringLiteral("mailto:") + address)))
        scope_->notices()->show(Notice{.text = helpUnavailableText.arg(address)});
}

}  // namespace fenro
