#pragma once

#include "ui/folders/message_query_view_model.h"

#include <QtQml/qqmlregistration.h>

namespace fenro {

// The Starred page: every starred message, newest first.
class StarredViewModel : public MessageQueryViewModel {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit StarredViewModel(QObject* parent = nullptr);

protected:
    QCoro::Task<std::vector<StoredMessage>> query(MailController& controller) override;
    QString emptyListText() const override;
};

}  // namespace fenro
