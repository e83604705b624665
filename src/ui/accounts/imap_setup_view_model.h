#pragma once

#include "mail/accounts/mail_server_settings.h"
#include "ui/inbox/inbox_scoped_view_model.h"

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>

namespace fenro {

// The "Connect an IMAP account" dialog: finds the servers of the typed
// address, shows what was found, connects with the address and password
// alone, and keeps the server fields for manual settings. Every lookup runs
// asynchronously; a newer lookup or connection makes older results stale.
class ImapSetupViewModel : public InboxScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    // "entry", "lookingUp", "found", "connecting" or "failed".
    Q_PROPERTY(QString stage READ stage NOTIFY changed)
    // What the dialog says under the fields: progress, or what went wrong.
    Q_PROPERTY(QString status READ status NOTIFY changed)
    // The manual server fields are shown: the user asked for them, or
    // nothing was found for the address.
    Q_PROPERTY(bool manual READ manual WRITE setManual NOTIFY changed)
    Q_PROPERTY(QString imapSummary READ imapSummary NOTIFY changed)
    Q_PROPERTY(QString smtpSummary READ smtpSummary NOTIFY changed)
    // What the manual fields start from: the servers found, if any.
    Q_PROPERTY(QString foundImapServer READ foundImapServer NOTIFY changed)
    Q_PROPERTY(QString foundSmtpServer READ foundSmtpServer NOTIFY changed)
    Q_PROPERTY(QString foundUsername READ foundUsername NOTIFY changed)
    // The servers found lie outside the address's domain: the dialog says
    // so, and no password goes to them until the person trusts them.
    Q_PROPERTY(bool outsideDomain READ outsideDomain NOTIFY changed)
    Q_PROPERTY(QString outsideDomainNotice READ outsideDomainNotice NOTIFY changed)
    Q_PROPERTY(bool serversTrusted READ serversTrusted WRITE setServersTrusted NOTIFY changed)

public:
    explicit ImapSetupViewModel(QObject* parent = nullptr);


    QString stage() const { return stage_; }
    QString status() const { return status_; }
    bool manual() const { return manualChosen_ || (!foundFor_.isEmpty() && !found_); }
    void setManual(bool manual);
    QString imapSummary() const;
    QString smtpSummary() const;
    QString foundImapServer() const;
    QString foundSmtpServer() const;
    QString foundUsername() const;
    bool outsideDomain() const;
    QString outsideDomainNotice() const;
    bool serversTrusted() const { return serversTrusted_; }
    void setServersTrusted(bool trusted);

    // Starts over for a freshly opened dialog.
    Q_INVOKABLE void reset();
    // Looks up the servers of `email` (when its domain is new).
    Q_INVOKABLE void lookUp(const QString& email);
    // Connects: with the manual fields when they are shown, else with the
    // servers found for `email` (looking them up first when needed).
    Q_INVOKABLE void connectAccount(const QString& email, const QString& password, const QString& imapServer,
                                    const QString& smtpServer, const QString& username);

signals:
    void changed();
    // The account is connected; the dialog closes.
    void connected();

protected:
    void useServices(InboxServices services) override;

private:
    QCoro::Task<> lookUpTask(QString email, int generation);
    QCoro::Task<> connectTask(QString email, QString password, QString imapServer, QString smtpServer, QString username,
                              int generation);
    // Looks the servers of `email` up unless that was done; false when a newer
    // lookup or connection took over meanwhile.
    QCoro::Task<bool> ensureFound(QString email, int generation);
    void show(QString stage, QString status);

    InboxServices services_;
    QString stage_ = QStringLiteral("entry");
    QString status_;
    bool manualChosen_ = false;
    bool serversTrusted_ = false;
    QString foundFor_;
    std::optional<DiscoveredServers> found_;
    int generation_ = 0;
};

}  // namespace fenro
