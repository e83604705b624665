#pragma once

#include "features/inbox/presentation/inbox_services.h"
#include "features/mail/domain/stored_message.h"

#include <QObject>
#include <QVariant>

#include <optional>

namespace fenro {

class AppScope;

// A view-model made in QML and handed the application scope
// (`InboxViewModel { scope: App }`); tests hand it services directly.
class ScopedViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(fenro::AppScope* scope READ scope WRITE setScope NOTIFY scopeChanged)

public:
    using QObject::QObject;

    AppScope* scope() const { return scope_; }
    void setScope(AppScope* scope);
    virtual void setServices(InboxServices services) = 0;

signals:
    void scopeChanged();

private:
    // The application's scope outlives every view-model made in its QML.
    AppScope* scope_ = nullptr;
};

// A message as QML holds it (an opaque value; empty for none), and back.
QVariant messageVariant(const std::optional<StoredMessage>& message);
std::optional<StoredMessage> messageFromVariant(const QVariant& value);

}  // namespace fenro
