#pragma once

#include "ui/folders/message_list_model.h"

#include <QtQml/qqmlregistration.h>

namespace fenro {

// The cards of the Screening page: one per waiting message, each with the
// sender's domain and, for a sender that looks like an impersonator, a caution.
class ScreeningCardModel : public MessageListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Cards are made by the screening view-model")

public:
    enum CardRole {
        CautionRole = NextRole,
        DomainRole,
        BlockDomainLabelRole,
    };

    explicit ScreeningCardModel(QObject* parent = nullptr);

    // The character-set caution wins over the impersonation caution; "" when
    // the sender shows neither sign.
    static QString cautionFor(const StoredMessage& message);
};

}  // namespace fenro
