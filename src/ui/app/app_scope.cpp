#include "ui/app/app_scope.h"

#include "ui/app/notice_center.h"
#include "ui/app/theme_state.h"
#include "ui/app/screen_services.h"

#include <QPointer>
#include <QQmlEngine>

namespace fenro {
namespace {

QPointer<AppScope>& installedScope()
{
    static QPointer<AppScope> scope;
    return scope;
}

}  // namespace

AppScope::AppScope(ScreenServices& services, AppRouter& router, QObject* parent)
    : QObject(parent),
      services_(services),
      router_(router),
      theme_(new ThemeState({}, this)),
      notices_(new NoticeCenter(services.timers(), this))
{
    QPointer<AppScope> self(this);
    services_.whenMessageStoreChosen([self](bool inMemory) {
        if (self && inMemory && !self->memoryOnly_) {
            self->memoryOnly_ = true;
            emit self->memoryOnlyChanged();
        }
    });
    services_.whenMailControllerReplaced([self] {
        if (self)
            emit self->mailControllerReplaced();
    });
}

AppScope::~AppScope() = default;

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
    if (scope)
        QQmlEngine::setObjectOwnership(scope, QQmlEngine::CppOwnership);
    return scope;
}

}  // namespace fenro
