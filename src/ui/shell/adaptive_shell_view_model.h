#pragma once

#include "ui/app/app_scope.h"
#include "mail/conversations/mail_state.h"
#include "ui/app/account_row.h"
#include "ui/shell/shell_navigation.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace fenro {

// The frame around every page: which layout the width calls for, the sidebar
// and bottom-bar destinations with their counts and selection, the account
// row, and the actions of the sidebar (navigate, theme, help).
class AdaptiveShellViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(fenro::AppScope* scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(qreal availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY layoutChanged)
    Q_PROPERTY(bool desktop READ desktop NOTIFY layoutChanged)
    Q_PROPERTY(QString location READ location NOTIFY navigationChanged)
    // The destinations stay the same objects for the whole run; what changes
    // (selection, counts) is published beside them, keyed by path.
    Q_PROPERTY(QVariantList sidebarItems READ sidebarItems CONSTANT)
    Q_PROPERTY(QVariantList compactItems READ compactItems CONSTANT)
    Q_PROPERTY(QString selectedSidebarPath READ selectedSidebarPath NOTIFY navigationChanged)
    Q_PROPERTY(QVariantMap sidebarCounts READ sidebarCounts NOTIFY navigationChanged)
    Q_PROPERTY(QVariantMap compactBadges READ compactBadges NOTIFY navigationChanged)
    Q_PROPERTY(int compactIndex READ compactIndex NOTIFY navigationChanged)
    Q_PROPERTY(bool hasAccount READ hasAccount NOTIFY accountChanged)
    Q_PROPERTY(QString accountAddress READ accountAddress NOTIFY accountChanged)
    Q_PROPERTY(QString accountName READ accountName NOTIFY accountChanged)
    Q_PROPERTY(QString accountInitials READ accountInitials NOTIFY accountChanged)

public:
    explicit AdaptiveShellViewModel(QObject* parent = nullptr);
    ~AdaptiveShellViewModel() override;

    AppScope* scope() const { return scope_; }
    void setScope(AppScope* scope);
    qreal availableWidth() const { return width_; }
    void setAvailableWidth(qreal width);

    bool desktop() const;
    QString location() const;
    // Each: {label, path, icon, selectedIcon, gapBefore}.
    QVariantList sidebarItems() const;
    QVariantList compactItems() const;
    // The path of the selected sidebar item; empty when none is (Settings).
    QString selectedSidebarPath() const;
    // Path to count text, for the items whose count is shown.
    QVariantMap sidebarCounts() const;
    QVariantMap compactBadges() const;
    int compactIndex() const;

    bool hasAccount() const { return account_.has_value(); }
    QString accountAddress() const { return account_ ? account_->address : QString(); }
    QString accountName() const { return account_ ? account_->name : QString(); }
    QString accountInitials() const { return account_ ? account_->initials : QString(); }

    Q_INVOKABLE void navigate(const QString& path);
    // "light" or "dark": the sidebar has no way back to following the system.
    Q_INVOKABLE void chooseTheme(const QString& mode);
    // Opens the desktop's mail program on a message to the support address;
    // tells the user when no program took it.
    Q_INVOKABLE void openHelp();

signals:
    void scopeChanged();
    void layoutChanged();
    void navigationChanged();
    void accountChanged();

private:
    void watchMail();
    void watchSession();
    void showMailState(const MailState& state);
    void refreshAccount();
    QVariantMap countsOf(const std::vector<NavDestination>& destinations) const;

    QPointer<AppScope> scope_;
    qreal width_ = 0;
    int unread_ = 0;
    int screening_ = 0;
    std::vector<QString> mailAccounts_;
    std::optional<AccountRow> account_;
};

}  // namespace fenro
