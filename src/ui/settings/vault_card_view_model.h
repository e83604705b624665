#pragma once

#include "ui/app/scoped_view_model.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace fenro {

class SessionController;
class VaultSyncController;

// What the vault card shows for one state of sync and sign-in.
struct VaultCardLook {
    QString title{};
    QString subtitle{};
    // "Turn on & get phrase" and "Restore from phrase" when sync is off,
    // "Back up now" and "Turn off" when it is on.
    bool actionsEnabled = false;

    // Signed in counts only with a known, signed-in session.
    static VaultCardLook of(bool syncOn, bool busy, bool signedIn);
};

// The "Sync & recovery" card: turns credential sync on and off, backs up,
// restores from a phrase, and tells the card's dialogs when to open.
class VaultCardViewModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool syncOn READ syncOn NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(bool actionsEnabled READ actionsEnabled NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    explicit VaultCardViewModel(QObject* parent = nullptr);

    // Follows both and asks the vault to load its state.
    void setServices(std::shared_ptr<VaultSyncController> vault, std::shared_ptr<SessionController> session);

    bool syncOn() const;
    QString title() const { return look().title; }
    QString subtitle() const { return look().subtitle; }
    bool actionsEnabled() const { return look().actionsEnabled; }
    QString error() const;

    Q_INVOKABLE void turnOn();
    Q_INVOKABLE void turnOff();
    Q_INVOKABLE void backUpNow();
    // Does nothing for a phrase that is blank after trimming.
    Q_INVOKABLE void restore(const QString& phrase);

protected:
    // Binds the vault state and the platform session.
    void bindScope(AppScope& scope) override;

signals:
    void changed();
    // Sync was turned on: show the phrase in a dialog that only its button closes.
    void phraseIssued(const QString& phrase);
    // The vault was restored: show `message` as a notice.
    void restored(const QString& message);
    // Turning sync on found the user's existing vault: ask for its phrase.
    void restoreOffered();

private:
    VaultCardLook look() const;
    bool signedIn() const;

    std::shared_ptr<VaultSyncController> vault_;
    std::shared_ptr<SessionController> session_;
};

}  // namespace fenro
