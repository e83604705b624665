/*
 * Holds the application-wide state that QML reaches through one installed object, and passes on
 * changes from ScreenServices as its own signals. It also tracks whether mail is kept only in
 * memory and lets the user start over with a new database.
 */
#include "ui/app/app_scope.h"

#include "ui/app/notice_center.h"
#include "ui/app/theme_state.h"
#include "ui/app/screen_services.h"
#include "core/logging/log.h"

#include <QPointer>
#include <QQmlEngine>

namespace fenro {
namespace {

QPointer<AppScope>& installedScope()
{
    // A QPointer turns null when the scope is destroyed, so installed() then answers null instead
    // of a dangling pointer.
    static QPointer<AppScope> scope;
    return scope;
}

}  // namespace

AppScope::AppScope(ScreenServices& services, AppRouter& router, QObject* parent)
    : QObject(parent),
      services_(services),
      router_(router),
      theme_(new ThemeState({}, this)),
      notices_(std::make_shared<NoticeCenter>(services.timers())),
      work_(this, logUi)
{
    watchStoreChoice();
    services_.whenMailControllerReplaced(work_.whileOpen([this] { emit mailControllerReplaced(); }));
}

AppScope::~AppScope() = default;

void AppScope::watchStoreChoice()
{
    services_.whenMessageStoreChosen(work_.whileOpen([this](bool inMemory) {
        // Only the first switch to memory is reported; later calls change nothing while
        // memoryOnly_ is set.
        if (!inMemory || memoryOnly_)
            return;
        memoryOnly_ = true;
        databaseKeyMissing_ = services_.databaseKeyMissing();
        emit memoryOnlyChanged();
    }));
}

void AppScope::startOverWithNewDatabase()
{
    try {
        services_.startOverWithNewDatabase();
    } catch (const std::exception&) {
        qCWarning(logStore) << "the unreadable database could not be set aside";
        notices_->show(tr("The unreadable mail database could not be moved aside."));
        return;
    }
    // Reached only if the call above did not throw. The flag is cleared before watching again,
    // because the callback ignores a choice of memory while it is still true.
    memoryOnly_ = false;
    databaseKeyMissing_ = false;
    emit memoryOnlyChanged();
    watchStoreChoice();
}

void AppScope::install(AppScope* scope)
{
    installedScope() = scope;
}

AppScope* AppScope::installed()
{
    return installedScope().data();
}

void AppScope::setSignedInAccountSource(SignedInAccountSource* source)
{
    if (source == signedInAccountSource_)
        return;
    signedInAccountSource_ = source;
    emit signedInAccountSourceChanged();
}

AppScope* AppScope::create(QQmlEngine*, QJSEngine*)
{
    AppScope* scope = installed();
    // The scope belongs to the C++ side; without this the QML engine could take ownership and
    // delete it.
    if (scope)
        QQmlEngine::setObjectOwnership(scope, QQmlEngine::CppOwnership);
    return scope;
}

void AppScope::setSingleKeyShortcuts(bool on)
{
    if (singleKeyShortcuts_ == on)
        return;
    singleKeyShortcuts_ = on;
    emit singleKeyShortcutsChanged();
}

}  // namespace fenro
