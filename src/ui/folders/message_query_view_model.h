#pragma once

#include "ui/inbox/message_action.h"
#include "ui/inbox/inbox_services.h"
#include "store/records/stored_message.h"
#include "ui/folders/mail_view_model.h"
#include "ui/folders/message_list_model.h"

#include <QCoro/QCoroTask>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace fenro {

// A screen that lists the answer of one mail query and asks again on every
// change of the mail state. Until the first answer the list is empty; later
// answers replace the rows, and an answer overtaken by a newer question is
// dropped. Its rows open in the reader and carry the message menu, whose
// entries do what they do in the inbox.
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

    // The listed message with `key` in the reader.
    Q_INVOKABLE void open(const QString& key);
    // The row menu of the listed message with `key`: the inbox's menu
    // without snoozing, which belongs to the inbox.
    Q_INVOKABLE QVariantList menuEntries(const QString& key) const;
    Q_INVOKABLE void chooseMenuEntry(const QString& key, const QString& value);
    // The star at the end of a row.
    Q_INVOKABLE void toggleStar(const QString& key);

signals:
    void loadedChanged();

protected:
    virtual QCoro::Task<std::vector<StoredMessage>> query(MailController& controller) = 0;
    virtual QString emptyListText() const = 0;
    void mailStateChanged(const MailState& state) override;
    // Binds the mail controller and the message actions of the application.
    void bindScope(AppScope& scope) override;

private:
    void perform(const QString& key, MessageAction action);

    // Reads the list again; a newer reading than `asked` makes it drop its answer.
    QCoro::Task<> refresh(quint64 asked);
    void markLoaded();

    InboxServices actions_;
    MessageListModel messages_;
    bool loaded_ = false;
    quint64 generation_ = 0;
};

}  // namespace fenro
