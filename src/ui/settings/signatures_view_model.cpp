/*
 * Lists the mail accounts with the first line of each signature, and loads, saves and removes
 * signatures through the account store. The accounts come from the mail state and the signatures
 * from the store; rows() joins the two by account. The first load waits until the controller has
 * restored its accounts, and a finished save or removal is followed by a fresh read, so the rows
 * show what the store holds.
 */
#include "ui/settings/signatures_view_model.h"

#include "ui/app/app_scope.h"
#include "mail/composing/draft_composer.h"
#include "store/contracts/message_store.h"
#include "mail/controller/mail_controller.h"
#include "mime/html_sanitizer.h"
#include "ui/app/screen_services.h"

#include <QVariantMap>

namespace fenro {
namespace {

// The arguments are taken by value so that the coroutine owns them across its suspensions;
// accounts_ may change meanwhile without disturbing the loop.
QCoro::Task<QHash<QString, std::optional<QString>>> signaturesOf(SignaturesViewModel::StoreAccess storeAccess,
                                                                 std::vector<QString> accounts)
{
    auto accountStore = co_await storeAccess();
    QHash<QString, std::optional<QString>> loaded;
    for (const QString& account : accounts)
        loaded.insert(account, co_await accountStore->signatureOf(account));
    co_return loaded;
}

QCoro::Task<> saveSignature(SignaturesViewModel::StoreAccess storeAccess, QString account,
                            std::optional<QString> signature)
{
    auto accountStore = co_await storeAccess();
    co_await accountStore->setSignature(account, signature);
}

}  // namespace

SignaturesViewModel::SignaturesViewModel(QObject* parent) : MailViewModel(parent) {}

void SignaturesViewModel::setServices(std::shared_ptr<MailController> controller, StoreAccess store,
                                      Sanitiser sanitiser)
{
    store_ = std::move(store);
    sanitiser_ = std::move(sanitiser);
    // The store and the controller must be set before restoreAndReload() is called, because the
    // coroutine starts at the call and reads the controller at once.
    setController(std::move(controller));
    work().run("signature load", restoreAndReload(), onErrorLine(QStringLiteral("Could not load the signatures: ")));
}

void SignaturesViewModel::bindScope(AppScope& scope)
{
    // The store access keeps this pointer and asks for the message store at each load or save, so
    // the services must outlive it.
    ScreenServices* services = &scope.services();
    // The preview goes through the same sanitiser as mail bodies, so nothing
    // in a signature is loaded or run.
    setServices(
        services->mailController(), [services] { return storeRole<AccountStore>(services->messageStore()); },
        sanitizeMailHtml);
}

QVariantList SignaturesViewModel::rows() const
{
    QVariantList rows;
    for (const QString& account : accounts_) {
        // An account with no loaded entry yields an empty optional here and reads "No signature".
        rows.append(QVariantMap{{QStringLiteral("account"), account},
                                {QStringLiteral("subtitle"), subtitleFor(signatures_.value(account))}});
    }
    return rows;
}

QString SignaturesViewModel::subtitleFor(const std::optional<QString>& signature)
{
    // Only an absent signature reads "No signature"; a stored one without visible text gives an
    // empty subtitle.
    if (!signature)
        return QStringLiteral("No signature");
    // Trimming first skips leading blank lines: a stripped text of "\n Kind regards \nSales"
    // becomes "Kind regards \nSales", whose first line is trimmed again to "Kind regards".
    const QString plain = stripHtml(*signature).trimmed();
    return plain.section(QLatin1Char('\n'), 0, 0).trimmed();
}

QString SignaturesViewModel::signatureOf(const QString& account) const
{
    return signatures_.value(account).value_or(QString());
}

QString SignaturesViewModel::previewHtml(const QString& text) const
{
    if (text.trimmed().isEmpty() || !sanitiser_)
        return {};
    return sanitiser_(text);
}

void SignaturesViewModel::save(const QString& account, const QString& text)
{
    store(account, text);
}

void SignaturesViewModel::remove(const QString& account)
{
    // An empty optional, not an empty text, marks removal; save() with "" still stores a
    // signature.
    store(account, std::nullopt);
}

void SignaturesViewModel::mailStateChanged(const MailState& state)
{
    // Order counts in this comparison, as the rows follow the order of the accounts.
    if (state.accounts == accounts_)
        return;
    accounts_ = state.accounts;
    emit rowsChanged();
}

QCoro::Task<> SignaturesViewModel::restoreAndReload()
{
    // The local pointer keeps the controller alive until the restore has finished.
    const std::shared_ptr<MailController> mail = controller();
    co_await work().guard(mail->ensureRestored());
    co_await reload();
}

void SignaturesViewModel::loadSignatures()
{
    work().run("signature load", reload(), onErrorLine(QStringLiteral("Could not load the signatures: ")));
}

QCoro::Task<> SignaturesViewModel::reload()
{
    // The old signatures stay in place until the whole new set has been read, and the error line
    // is cleared only after that succeeds.
    signatures_ = co_await work().guard(signaturesOf(store_, accounts_));
    setError({});
    emit rowsChanged();
}

void SignaturesViewModel::store(QString account, std::optional<QString> signature)
{
    work().run("signature save", storeThenReload(std::move(account), std::move(signature)),
               onErrorLine(QStringLiteral("Could not save the signature: ")));
}

QCoro::Task<> SignaturesViewModel::storeThenReload(QString account, std::optional<QString> signature)
{
    co_await work().guard(saveSignature(store_, std::move(account), std::move(signature)));
    // Runs as work of its own, so a failed re-read is reported as a load failure and not as a
    // failed save.
    loadSignatures();
}

}  // namespace fenro
