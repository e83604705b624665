#pragma once

#include "ui/folders/mail_view_model.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace fenro {

class AccountStore;

// The signatures card of the settings: one row per connected account with
// the first line of its signature, and the editor's save, remove and live
// preview.
class SignaturesViewModel : public MailViewModel {
    Q_OBJECT
    QML_ELEMENT
    // One map per connected account, in order: "account" and "subtitle".
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)

public:
    using StoreAccess = std::function<QCoro::Task<std::shared_ptr<AccountStore>>()>;
    // Turns signature HTML into HTML that is safe to draw: nothing remote, no
    // script, no images.
    using Sanitiser = std::function<QString(const QString&)>;

    explicit SignaturesViewModel(QObject* parent = nullptr);

    // Reloads the signatures once the controller has read its accounts.
    void setServices(std::shared_ptr<MailController> controller, StoreAccess store, Sanitiser sanitiser);

    QVariantList rows() const;

    // The stored signature of `account`, "" when none.
    Q_INVOKABLE QString signatureOf(const QString& account) const;
    // The preview of the editor's text; "" for a blank text.
    Q_INVOKABLE QString previewHtml(const QString& text) const;
    // Stores the text exactly as typed.
    Q_INVOKABLE void save(const QString& account, const QString& text);
    Q_INVOKABLE void remove(const QString& account);

    // The row subtitle for a signature.
    static QString subtitleFor(const std::optional<QString>& signature);

signals:
    void rowsChanged();

protected:
    void mailStateChanged(const MailState& state) override;
    // Binds the mail controller and the store of the accounts' signatures.
    void bindScope(AppScope& scope) override;

private:
    QCoro::Task<> restoreAndReload();
    void loadSignatures();
    QCoro::Task<> reload();
    void store(QString account, std::optional<QString> signature);
    QCoro::Task<> storeThenReload(QString account, std::optional<QString> signature);

    StoreAccess store_;
    Sanitiser sanitiser_;
    std::vector<QString> accounts_;
    QHash<QString, std::optional<QString>> signatures_;
};

}  // namespace fenro
