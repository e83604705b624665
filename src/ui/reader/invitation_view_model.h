#pragma once

#include "mail/controller/invitations.h"
#include "ui/reader/shown_message_view_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace fenro {

// The event card of a message that carries a meeting invitation: what, when
// (in the user's zone, and in the organiser's when it differs), how often,
// where, who, and what an update or a cancellation changed; the answers
// "Accept", "Maybe" and "Decline" go to the organiser from the invited
// address, and the event opens in the desktop's calendar.
class InvitationViewModel : public ShownMessageViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(bool cancelled READ cancelled NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString whenText READ whenText NOTIFY changed)
    Q_PROPERTY(QString organiserWhenText READ organiserWhenText NOTIFY changed)
    Q_PROPERTY(QString recurrenceText READ recurrenceText NOTIFY changed)
    Q_PROPERTY(QString location READ location NOTIFY changed)
    Q_PROPERTY(QString organiser READ organiser NOTIFY changed)
    Q_PROPERTY(QStringList attendees READ attendees NOTIFY changed)
    Q_PROPERTY(QStringList changes READ changes NOTIFY changed)
    Q_PROPERTY(bool canAnswer READ canAnswer NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString answerText READ answerText NOTIFY changed)

public:
    explicit InvitationViewModel(QObject* parent = nullptr);

    bool available() const { return invitation_.has_value(); }
    bool cancelled() const;
    QString title() const;
    QString whenText() const;
    QString organiserWhenText() const;
    QString recurrenceText() const;
    QString location() const;
    QString organiser() const;
    QStringList attendees() const;
    QStringList changes() const { return changes_; }
    bool canAnswer() const;
    bool busy() const { return busy_; }
    QString answerText() const { return answerText_; }

    // `answer` is "accept", "tentative" or "decline".
    Q_INVOKABLE void answer(const QString& answer, const QString& comment);
    Q_INVOKABLE void openInCalendar();

signals:
    void changed();

protected:
    void startOver() override;

private:
    QCoro::Task<> loadInvitation(StoredMessage message, int generation);
    QCoro::Task<> loadChanges(StoredMessage message, CalendarInvitation shown, int generation);
    QCoro::Task<> send(StoredMessage message, Participation answer, QString comment);
    QCoro::Task<> open(StoredMessage message, MailAttachment attachment);

    std::optional<ReceivedInvitation> invitation_;
    QStringList changes_;
    bool busy_ = false;
    QString answerText_;
    int generation_ = 0;
};

}  // namespace fenro
