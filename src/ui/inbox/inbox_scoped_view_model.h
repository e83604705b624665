#pragma once

#include "ui/app/scoped_view_model.h"
#include "ui/inbox/inbox_services.h"
#include "store/records/stored_message.h"

#include <QVariant>

#include <optional>

namespace fenro {

// A view-model of the inbox and the reader: made in QML and handed the
// application scope (`InboxViewModel { scope: App }`), from which it takes the
// inbox services; tests hand it services directly.
class InboxScopedViewModel : public ScopedViewModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    using ScopedViewModel::ScopedViewModel;

    // Binds the view-model to `services`; its notices go where theirs do.
    void setServices(InboxServices services);

protected:
    void bindScope(AppScope& scope) override;
    virtual void useServices(InboxServices services) = 0;
};

// A message as QML holds it (an opaque value; empty for none), and back.
QVariant messageVariant(const std::optional<StoredMessage>& message);
std::optional<StoredMessage> messageFromVariant(const QVariant& value);

}  // namespace fenro
