#pragma once

#include "mail/controller/mailing_lists.h"
#include "ui/reader/shown_message_view_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace fenro {

// The unsubscribe bar of a message that came through a mailing list. Nothing
// is sent or opened before the person clicks "Unsubscribe": then the list's
// one-click request or its unsubscribe mail goes; a list that offers only a
// web page shows that page's address and opens it in the browser only once
// the person confirms. Once the list is left, here or earlier, the bar says
// so and offers to block the sender or to archive its mail.
class MailingListViewModel : public ShownMessageViewModel {
    Q_OBJECT
    QML_ELEMENT
    // The message by its key ("account/remote id"), where a screen holds no
    // message value (the Screening cards).
    Q_PROPERTY(QString messageKey READ messageKey WRITE setMessageKey NOTIFY messageChanged)
    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool canUnsubscribe READ canUnsubscribe NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // The web page waiting for the person's confirmation; empty when none.
    Q_PROPERTY(QString pageAddress READ pageAddress NOTIFY changed)
    Q_PROPERTY(bool offersFollowUp READ offersFollowUp NOTIFY changed)

public:
    explicit MailingListViewModel(QObject* parent = nullptr);

    QString messageKey() const { return shownMessage() ? shownMessage()->key() : QString(); }
    void setMessageKey(const QString& key);
    bool available() const { return membership_.has_value(); }
    QString text() const;
    bool canUnsubscribe() const;
    bool busy() const { return busy_; }
    QString pageAddress() const;
    bool offersFollowUp() const;

    Q_INVOKABLE void unsubscribe();
    Q_INVOKABLE void openPage();
    Q_INVOKABLE void cancelPage();
    Q_INVOKABLE void blockSender();
    Q_INVOKABLE void archiveSenderMail();

signals:
    void changed();

protected:
    void startOver() override;

private:
    QCoro::Task<> loadMembership(StoredMessage message, int generation);
    QCoro::Task<> findByKey(QString accountId, QString remoteId);
    QCoro::Task<> leave(StoredMessage message);
    QCoro::Task<> leaveByPage(StoredMessage message, QUrl page);
    QCoro::Task<> block(StoredMessage message);
    QCoro::Task<> archiveFrom(StoredMessage message);
    void left(const QString& how);
    void failed(const QString& reason);

    QString pendingKey_;
    std::optional<ListMembership> membership_;
    std::optional<QUrl> page_;
    bool busy_ = false;
    // Whether the person left the list here, or blocked or archived after.
    bool leftHere_ = false;
    bool followedUp_ = false;
    QString doneText_;
    int generation_ = 0;
};

}  // namespace fenro
