/*
 * Holds the one notice on screen and announces its changes through a single signal. Each notice
 * shown gets the next number as its id, and a current id of 0 means that nothing is on screen; the
 * expiry timer and the closing methods rely on that field.
 */
#include "ui/app/notice_center.h"

#include "ui/app/app_scope.h"
#include "core/async/clock.h"

#include <QQmlEngine>

namespace fenro {

NoticeCenter::NoticeCenter(std::shared_ptr<TimerFactory> timers, QObject* parent)
    : QObject(parent), timers_(std::move(timers))
{
}

NoticeCenter::~NoticeCenter() = default;

NoticeCenter* NoticeCenter::create(QQmlEngine*, QJSEngine*)
{
    AppScope* scope = AppScope::installed();
    if (!scope)
        return nullptr;
    // Without this the engine would take ownership of what create returns and delete it, though
    // the scope holds it by shared_ptr.
    QQmlEngine::setObjectOwnership(scope->notices(), QQmlEngine::CppOwnership);
    return scope->notices();
}

int NoticeCenter::show(const QString& text, const QString& actionLabel, int displayMs)
{
    return show(Notice{.text = text, .actionLabel = actionLabel, .shownFor = std::chrono::milliseconds(displayMs)});
}

int NoticeCenter::show(Notice notice)
{
    currentId_ = ++lastId_;
    text_ = std::move(notice.text);
    actionLabel_ = std::move(notice.actionLabel);
    action_ = std::move(notice.action);
    expiry_.reset();
    if (notice.shownFor.count() > 0) {
        const int id = currentId_;
        // The captured id ties the timer to its notice: an expiry meant for notice 3 does nothing
        // once notice 4 is current.
        expiry_ = timers_->singleShot(notice.shownFor, [this, id] { close(id); });
    }
    emit currentChanged();
    return currentId_;
}

void NoticeCenter::triggerAction()
{
    if (!visible() || actionLabel_.isEmpty())
        return;
    const int id = currentId_;
    // Id and action are taken out before clear wipes them. Clearing first also lets the action
    // show a notice of its own that stays on screen.
    const auto action = std::move(action_);
    clear();
    if (action)
        action();
    emit actionTriggered(id);
}

void NoticeCenter::dismiss()
{
    if (visible())
        clear();
}

void NoticeCenter::close(int id)
{
    if (id != 0 && id == currentId_)
        clear();
}

void NoticeCenter::clear()
{
    currentId_ = 0;
    text_.clear();
    actionLabel_.clear();
    action_ = {};
    expiry_.reset();
    emit currentChanged();
}

}  // namespace fenro
