#pragma once

#include "store/records/sender_rule.h"
#include "ui/folders/mail_view_model.h"
#include "ui/screening/screening_card_model.h"

#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

namespace fenro {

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
    static constexpr std::chrono::seconds noticeTime{5};

    explicit ScreeningViewModel(QObject* parent = nullptr);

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

private:
    void decide(const StoredMessage& message, bool accept, bool wholeDomain);
    QCoro::Task<> decideWithUndo(StoredMessage message, bool accept, bool wholeDomain);

    ScreeningCardModel cards_;
    QString emptyText_;
    std::optional<StoredMessage> awaitingConfirmation_;
};

}  // namespace fenro
