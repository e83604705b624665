#pragma once

#include "store/records/stored_message.h"
#include "ui/inbox/inbox_scoped_view_model.h"

#include <QObject>
#include <QVariant>

#include <optional>

namespace fenro {

// A part of the reader about the one message it shows (its list bar, its
// event card, its assistance): it takes the inbox services and the message,
// and starts over when another message is shown. The same message read or
// starred meanwhile keeps what the part shows of it.
class ShownMessageViewModel : public InboxScopedViewModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QVariant message READ message WRITE setMessage NOTIFY messageChanged)

public:
    using InboxScopedViewModel::InboxScopedViewModel;

    QVariant message() const;
    void setMessage(const QVariant& message);

signals:
    void messageChanged();

protected:
    const InboxServices& services() const { return services_; }
    const std::optional<StoredMessage>& shownMessage() const { return message_; }
    // Called once the services are there, and for every other message shown.
    virtual void startOver() = 0;

private:
    void useServices(InboxServices services) override;

    InboxServices services_;
    std::optional<StoredMessage> message_;
};

}  // namespace fenro
