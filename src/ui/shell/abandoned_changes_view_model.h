#pragma once

#include "ui/app/app_scope.h"
#include "ui/app/screen_work.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

namespace fenro {

// The server changes the mail queue gave up on, offered one at a time with
// Retry (queue it again) and Discard (let the server's state stand).
class AbandonedChangesViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(fenro::AppScope* scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(bool visible READ visible NOTIFY changesChanged)
    Q_PROPERTY(QString text READ text NOTIFY changesChanged)

public:
    explicit AbandonedChangesViewModel(QObject* parent = nullptr);

    AppScope* scope() const { return scope_; }
    void setScope(AppScope* scope);

    bool visible() const { return !changes_.empty(); }
    // What the first waiting change was, and how many more wait.
    QString text() const;

    Q_INVOKABLE void retry();
    Q_INVOKABLE void discard();

signals:
    void scopeChanged();
    void changesChanged();

private:
    struct AbandonedChange {
        QString accountId;
        QString operation;
        QString operationId;
    };

    void watchMail();
    void add(const QString& accountId, const QString& operation, const QString& operationId);
    // Removes the first waiting change and returns it.
    AbandonedChange takeFirst();

    QPointer<AppScope> scope_;
    ScreenWork work_;
    std::vector<AbandonedChange> changes_;
};

}  // namespace fenro
