#pragma once

#include "store/records/sender_rule.h"
#include "ui/folders/mail_view_model.h"
#include "ui/screening/screening_card_model.h"

#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace fenro {

// Shows a floating notice with at most one action, replacing any notice on screen.
using NoticeSink = std::function<void(QString text, QString actionLabel, std::function<void()> action)>;

// The Screening page: one card per message whose sender waits for a decision,
// and the accept, block and block-the-domain decisions with their undo. Blocking
// a public mailbox service's whole domain asks for confirmation first.
class ScreeningViewModel : public MailViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(fenro::ScreeningCardModel* cards READ cards CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY emptyTextChanged)
    Q_PROPERTY(bool confirmationOpen READ confirmationOpen NOTIFY confirmationChanged)
    Q_PROPERTY(QString confirmationTitle READ confirmationTitle CONSTANT)
    Q_PROPERTY(QString confirmationText READ confirmationText NOTIFY confirmationChanged)

public:
    static constexpr int noticeSeconds = 5;

    explicit ScreeningViewModel(QObject* parent = nullptr);

    void setNotices(NoticeSink notices) { notices_ = std::move(notices); }

    ScreeningCardModel* cards() { return &cards_; }
    // "" while cards are shown.
    QString emptyText() const { return emptyText_; }
    bool confirmationOpen() const { return awaitingConfirmation_.has_value(); }
    QString confirmationTitle() const;
    QString confirmationText() const;

    Q_INVOKABLE void accept(const QString& key);
    Q_INVOKABLE void block(const QString& key);
    Q_INVOKABLE void blockDomain(const QString& key);
    // The answers of the public-domain confirmation; dismissing it is `cancel`.
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();

signals:
    void emptyTextChanged();
    void confirmationChanged();

protected:
    void mailStateChanged(const MailState& state) override;
    // Binds the mail controller and the application's notices.
    void bindScope(AppScope& scope) override;

private:
    QCoro::Task<> decide(StoredMessage message, bool accept, bool wholeDomain);

    ScreeningCardModel cards_;
    QString emptyText_;
    NoticeSink notices_;
    std::optional<StoredMessage> awaitingConfirmation_;
};

}  // namespace fenro
