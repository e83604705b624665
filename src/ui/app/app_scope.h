#pragma once

#include "ui/app/app_router.h"
#include "ui/app/notice_center.h"
#include "ui/app/screen_work.h"
#include "ui/app/signed_in_account_source.h"
#include "ui/app/theme_state.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace fenro {

class ScreenServices;

// What the screens reach from QML as the singleton `App`: the router, the
// theme, the floating notices and, for the C++ view-models, the services
// they read. The application (or a UI test) makes one, installs it, and then
// loads QML; view-models are given it as their `scope`. Singletons that hand
// out an object of the scope through `create` must have no default
// constructor: Qt 6.4 prefers one to `create`.
class AppScope : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(App)
    QML_SINGLETON
    Q_PROPERTY(fenro::AppRouter* router READ router CONSTANT)
    Q_PROPERTY(fenro::ThemeState* theme READ theme CONSTANT)
    Q_PROPERTY(fenro::NoticeCenter* notices READ notices CONSTANT)
    // True once the message store had to fall back to memory: nothing is kept after quitting.
    Q_PROPERTY(bool memoryOnly READ memoryOnly NOTIFY memoryOnlyChanged)
    // True while the profile's database is there but its key is missing: the
    // person chooses between restoring and starting over.
    Q_PROPERTY(bool databaseKeyMissing READ databaseKeyMissing NOTIFY memoryOnlyChanged)
    // Whether letters and signs alone (j, e, #) are shortcuts; Ctrl keys,
    // arrows, Enter and Delete always are. On until the person turns it off.
    Q_PROPERTY(bool singleKeyShortcuts READ singleKeyShortcuts WRITE setSingleKeyShortcuts NOTIFY
                   singleKeyShortcutsChanged)

public:
    AppScope(ScreenServices& services, AppRouter& router, QObject* parent = nullptr);
    ~AppScope() override;

    // The scope that QML's `App` resolves to; the latest installed wins.
    static void install(AppScope* scope);
    static AppScope* installed();
    static AppScope* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    ScreenServices& services() const { return services_; }
    AppRouter* router() const { return &router_; }
    ThemeState* theme() const { return theme_; }
    NoticeCenter* notices() const { return notices_.get(); }
    // The same notice centre, for the screens' work that may outlive the scope.
    std::shared_ptr<NoticeCenter> sharedNotices() const { return notices_; }
    bool memoryOnly() const { return memoryOnly_; }
    bool databaseKeyMissing() const { return databaseKeyMissing_; }
    bool singleKeyShortcuts() const { return singleKeyShortcuts_; }
    void setSingleKeyShortcuts(bool on);

    // Sets the database whose key is missing aside and opens a new, empty
    // one; the accounts can then be connected again or restored.
    Q_INVOKABLE void startOverWithNewDatabase();

    // Who is signed in to the platform, once the platform session offers it;
    // null until then.
    SignedInAccountSource* signedInAccountSource() const { return signedInAccountSource_; }
    void setSignedInAccountSource(SignedInAccountSource* source);

signals:
    void memoryOnlyChanged();
    void singleKeyShortcutsChanged();
    void signedInAccountSourceChanged();
    // The service graph replaced its mail controller (after a vault restore):
    // views that hold the old one read the new one.
    void mailControllerReplaced();

private:
    ScreenServices& services_;
    AppRouter& router_;
    ThemeState* theme_;
    std::shared_ptr<NoticeCenter> notices_;
    ScreenWork work_;

    void watchStoreChoice();

    bool memoryOnly_ = false;
    bool databaseKeyMissing_ = false;
    bool singleKeyShortcuts_ = true;
    QPointer<SignedInAccountSource> signedInAccountSource_;
};

}  // namespace fenro
