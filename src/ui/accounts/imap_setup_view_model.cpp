/*
 * Runs the dialog's lookup and connection as coroutines over shared state: the stage and status
 * shown, the servers last found, the address they belong to and a generation counter. lookUp and
 * connectAccount raise the counter and pass the new value to their task, which compares it after
 * awaiting and drops its result if a newer run has started. A connection reuses a finished lookup
 * for the same address. Found servers outside the address's domain stop it until they are trusted.
 */
#include "ui/accounts/imap_setup_view_model.h"

#include "core/logging/error_text.h"
#include "services/accounts/server_discovery.h"
#include "ui/accounts/imap_dialog.h"
#include "mail/controller/mail_controller.h"

namespace fenro {

ImapSetupViewModel::ImapSetupViewModel(QObject* parent) : InboxScopedViewModel(parent) {}

void ImapSetupViewModel::useServices(InboxServices services)
{
    services_ = std::move(services);
}

void ImapSetupViewModel::setManual(bool manual)
{
    if (manualChosen_ == manual)
        return;
    manualChosen_ = manual;
    emit changed();
}

// Empty until a lookup has found servers, as are the other texts taken from found_.
QString ImapSetupViewModel::imapSummary() const
{
    return found_ ? serverSummary(found_->imap) : QString();
}

QString ImapSetupViewModel::smtpSummary() const
{
    return found_ ? serverSummary(found_->smtp) : QString();
}

QString ImapSetupViewModel::foundImapServer() const
{
    return found_ ? serverField(found_->imap) : QString();
}

QString ImapSetupViewModel::foundSmtpServer() const
{
    return found_ ? serverField(found_->smtp) : QString();
}

QString ImapSetupViewModel::foundUsername() const
{
    return found_ ? found_->username : QString();
}

// Typed servers are the user's own choice, so the warning disappears while the manual fields are
// shown.
bool ImapSetupViewModel::outsideDomain() const
{
    return found_ && found_->outsideDomain && !manual();
}

QString ImapSetupViewModel::outsideDomainNotice() const
{
    if (!outsideDomain())
        return {};
    // Uses the address that was looked up, not the one now in the field, which may have been
    // edited since.
    const QString domain = addressDomain(foundFor_);
    switch (found_->source) {
    case DiscoverySource::DnsSrv:
        return QStringLiteral("These servers are not part of %1: its DNS service records name them.").arg(domain);
    case DiscoverySource::Autoconfig:
        return QStringLiteral("These servers are not part of %1: its settings document names them.").arg(domain);
    case DiscoverySource::MxGuess:
    case DiscoverySource::BuiltIn:
        break;
    }
    return QStringLiteral("These servers are not part of %1: they are guessed from its mail exchanger.").arg(domain);
}

// Only records the answer. The connection goes ahead when connectAccount is called again.
void ImapSetupViewModel::setServersTrusted(bool trusted)
{
    if (serversTrusted_ == trusted)
        return;
    serversTrusted_ = trusted;
    emit changed();
}

void ImapSetupViewModel::reset()
{
    // Raised first so that a lookup or connection still running from an earlier opening cannot
    // write into the fresh dialog.
    ++generation_;
    manualChosen_ = false;
    serversTrusted_ = false;
    found_.reset();
    foundFor_.clear();
    show(QStringLiteral("entry"), {});
}

// The properties share the one changed signal, so callers update found_, foundFor_ and the flags
// before calling this; otherwise bindings would read old values.
void ImapSetupViewModel::show(QString stage, QString status)
{
    stage_ = std::move(stage);
    status_ = std::move(status);
    emit changed();
}

void ImapSetupViewModel::lookUp(const QString& email)
{
    const QString address = email.trimmed().toLower();
    // An address still being typed, such as "ada", has no domain and is skipped silently here; the
    // error message for it comes from ensureFound when connecting.
    if (manualChosen_ || address == foundFor_ || addressDomain(address).isEmpty())
        return;
    work().run("server lookup", lookUpTask(address, ++generation_));
}

QCoro::Task<> ImapSetupViewModel::lookUpTask(QString email, int generation)
{
    co_await ensureFound(std::move(email), generation);
}

QCoro::Task<bool> ImapSetupViewModel::ensureFound(QString email, int generation)
{
    // A finished lookup is not repeated, even if it found nothing: foundFor_ is set in both cases.
    if (!foundFor_.isEmpty() && email == foundFor_)
        co_return true;
    const QString domain = addressDomain(email);
    if (domain.isEmpty() || !services_.discovery) {
        found_.reset();
        foundFor_.clear();
        show(QStringLiteral("failed"), QStringLiteral("Enter an e-mail address such as name@example.com."));
        // True means only that this run is still the current one, not that servers were found.
        // With foundFor_ empty, manual() stays false unless the user chose it.
        co_return true;
    }
    show(QStringLiteral("lookingUp"), QStringLiteral("Looking up settings for %1…").arg(domain));
    // The local copy keeps the service alive across the await, even if useServices replaces
    // services_ meanwhile.
    const std::shared_ptr<ServerDiscovery> discovery = services_.discovery;
    std::optional<DiscoveredServers> servers = co_await work().guard(discovery->discover(email));
    // Checked before any member is written, so an overtaken lookup leaves the newer run's state
    // alone.
    if (generation != generation_)
        co_return false;
    found_ = std::move(servers);
    foundFor_ = email;
    // Trust belongs to the servers it was given for and does not carry over to a new result.
    serversTrusted_ = false;
    if (!found_) {
        show(QStringLiteral("failed"),
             QStringLiteral("No settings were found for %1. Enter the servers above.").arg(domain));
        co_return true;
    }
    show(QStringLiteral("found"), QStringLiteral("Settings found for %1.").arg(domain));
    co_return true;
}

void ImapSetupViewModel::connectAccount(const QString& email, const QString& password, const QString& imapServer,
                                        const QString& smtpServer, const QString& username)
{
    work().run("IMAP connection",
               connectTask(email.trimmed().toLower(), password, imapServer, smtpServer, username, ++generation_));
}

QCoro::Task<> ImapSetupViewModel::connectTask(QString email, QString password, QString imapServer, QString smtpServer,
                                              QString username, int generation)
{
    if (!manualChosen_) {
        // False means a newer run now owns the stage, so this one leaves without showing anything.
        const bool current = co_await ensureFound(email, generation);
        if (!current)
            co_return;
    }
    std::optional<ImapConfig> config;
    // manual() is also true after a lookup that found nothing: foundFor_ is set and found_ is
    // empty. The typed fields are then used without the user having switched modes.
    if (manual()) {
        config = imapConfigFromDialog({.email = email,
                                       .server = imapServer,
                                       .username = username,
                                       .password = password,
                                       .smtpServer = smtpServer});
        if (!config || config->imapHost.isEmpty()) {
            // Keeps a more precise message already on screen. If the lookup has just reported that
            // nothing was found and the server field is blank, that text stays.
            if (stage_ != QLatin1String("failed"))
                show(QStringLiteral("failed"), QStringLiteral("Enter the e-mail address and the IMAP server."));
            co_return;
        }
    } else if (found_ && found_->outsideDomain && !serversTrusted_) {
        // Ends before the password is passed on. Once the user confirms and connects again,
        // ensureFound sees the same address and returns early, so serversTrusted_ is not cleared.
        show(QStringLiteral("found"),
             QStringLiteral("Check the servers below and confirm that you trust them: only then is your password sent."));
        co_return;
    } else if (found_) {
        config = imapConfigFromDiscovery(email, password, *found_);
    } else {
        co_return;  // the lookup said why
    }
    // config is set on both branches that get here, so dereferencing it is valid.
    show(QStringLiteral("connecting"), QStringLiteral("Connecting to %1…").arg(config->imapHost));
    const std::shared_ptr<MailController> mail = services_.mail;
    co_await work().guard(mail->connectImap(*config));
    if (generation != generation_)
        co_return;
    // A refused connection is read from the controller's state, so this check must follow the
    // await.
    if (const std::optional<QString> error = mail->state().error) {
        show(QStringLiteral("failed"), *error);
        co_return;
    }
    show(QStringLiteral("entry"), {});
    emit connected();
}

}  // namespace fenro
