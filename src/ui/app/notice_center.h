#pragma once

#include "ui/app/notices.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QJSEngine;
class QQmlEngine;

namespace fenro {

class Timer;
class TimerFactory;

// The floating notice at the bottom of the window: one at a time, each with
// at most one action ("Undo" and the like). A new notice replaces the one on
// screen; a notice closes itself after its display time, when its action is
// taken, or when it is dismissed.
class NoticeCenter : public QObject, public Notices {
    Q_OBJECT
    QML_NAMED_ELEMENT(Notices)
    QML_SINGLETON
    Q_PROPERTY(bool visible READ visible NOTIFY currentChanged)
    Q_PROPERTY(int currentId READ currentId NOTIFY currentChanged)
    Q_PROPERTY(QString text READ text NOTIFY currentChanged)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY currentChanged)

public:
    static constexpr int defaultDisplayMs = int(Notice::defaultTime.count());

    explicit NoticeCenter(std::shared_ptr<TimerFactory> timers, QObject* parent = nullptr);
    ~NoticeCenter() override;

    // The application's notice centre; null when no application scope is installed.
    static NoticeCenter* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    bool visible() const { return currentId_ != 0; }
    int currentId() const { return currentId_; }
    QString text() const { return text_; }
    QString actionLabel() const { return actionLabel_; }

    int show(Notice notice) override;
    // The same for QML, whose notices have no action of C++ behind them.
    Q_INVOKABLE int show(const QString& text, const QString& actionLabel = {}, int displayMs = defaultDisplayMs);

    // The user took the action of the notice on screen.
    Q_INVOKABLE void triggerAction();
    // Closes the notice on screen without its action.
    Q_INVOKABLE void dismiss();
    // Closes the notice `id` if it is still on screen.
    Q_INVOKABLE void close(int id);

signals:
    void currentChanged();
    void actionTriggered(int id);

private:
    void clear();

    std::shared_ptr<TimerFactory> timers_;
    int lastId_ = 0;
    int currentId_ = 0;
    QString text_;
    QString actionLabel_;
    std::function<void()> action_;
    std::unique_ptr<Timer> expiry_;
};

}  // namespace fenro
