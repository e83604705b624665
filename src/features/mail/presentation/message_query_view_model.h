#pragma once

#include "features/mail/domain/stored_message.h"
#include "features/mail/presentation/mail_view_model.h"
#include "features/mail/presentation/message_list_model.h"

#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace fenro {

// A screen that lists the answer of one mail query and asks again on every
// change of the mail state. Until the first answer the list is empty; later
// answers replace the rows, and an answer overtaken by a newer question is
// dropped.
class MessageQueryViewModel : public MailViewModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(fenro::MessageListModel* messages READ messages CONSTANT)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY loadedChanged)

public:
    explicit MessageQueryViewModel(QObject* parent = nullptr);

    MessageListModel* messages() { return &messages_; }
    bool loaded() const { return loaded_; }
    // The centred text of an empty list once loaded; "" otherwise.
    QString emptyText() const;

signals:
    void loadedChanged();

protected:
    virtual QCoro::Task<std::vector<StoredMessage>> query(MailController& controller) = 0;
    virtual QString emptyListText() const = 0;
    void mailStateChanged(const MailState& state) override;

private:
    QCoro::Task<> refresh();

    MessageListModel messages_;
    bool loaded_ = false;
    quint64 generation_ = 0;
};

}  // namespace fenro
