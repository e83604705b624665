#pragma once

#include "store/records/stored_message.h"
#include "ui/lists/row_list_model.h"

#include <QDate>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

namespace fenro {

// A read-only list of message headers for the secondary mail lists. Rows
// carry the texts the screens show, so the QML draws without rules of its own.
class MessageListModel : public RowListModel<StoredMessage> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Lists are made by their view-models")

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        SubjectRole,
        SenderRole,
        AddressRole,
        PreviewRole,
        SubtitleRole,
        DateRole,
        StarredRole,
        ReadRole,
        AccountIdRole,
        RemoteIdRole,
        NextRole,
    };

    explicit MessageListModel(QObject* parent = nullptr);

    // Changes the rows by one splice (see ListSplice) and announces the
    // changed roles of the rows that stay.
    void setMessages(std::vector<StoredMessage> messages);
    const std::vector<StoredMessage>& messages() const { return rows(); }
    std::optional<StoredMessage> find(const QString& key) const;
    // The calendar day that counts as today for the dates; the current one by default.
    void setToday(std::function<QDate()> today) { today_ = std::move(today); }

    // "(no subject)" when the subject is absent.
    static QString subjectText(const StoredMessage& message);
    // The display name, else the address.
    static QString senderText(const StoredMessage& message);
    // The sender, then " · " and the preview when there is one.
    static QString subtitleText(const StoredMessage& message);

private:
    RoleTable<StoredMessage> messageRoles();

    std::function<QDate()> today_ = [] { return QDate::currentDate(); };
};

}  // namespace fenro
