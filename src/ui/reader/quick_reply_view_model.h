#pragma once

#include "ui/inbox/inbox_scoped_view_model.h"
#include "store/records/stored_message.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace fenro {

// The quick-reply bar under the reader pane: sends a short plain reply to the
// selected message's sender at once, from the account that received it.
class QuickReplyViewModel : public InboxScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant message READ message WRITE setMessage NOTIFY messageChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    Q_PROPERTY(QString hint READ hint NOTIFY messageChanged)

public:
    explicit QuickReplyViewModel(QObject* parent = nullptr);
    ~QuickReplyViewModel() override;


    QVariant message() const;
    void setMessage(const QVariant& message);
    QString text() const { return text_; }
    void setText(const QString& text);
    bool sending() const { return sending_; }
    QString hint() const;

    // Sends the typed text; does nothing when it is blank or a send is running.
    Q_INVOKABLE void send();

signals:
    void messageChanged();
    void textChanged();
    void sendingChanged();

protected:
    void useServices(InboxServices services) override { services_ = std::move(services); }

private:
    QCoro::Task<> sendReply(StoredMessage message, QString text);
    void setSending(bool sending);

    InboxServices services_;
    std::optional<StoredMessage> message_;
    QString text_;
    bool sending_ = false;
};

}  // namespace fenro
