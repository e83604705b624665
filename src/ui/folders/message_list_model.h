#pragma once

#include "store/records/stored_message.h"

#include <QAbstractListModel>
#include <QDate>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

namespace fenro {

// A read-only list of message headers for the secondary mail lists. Rows
// carry the texts the screens show, so the QML draws without rules of its own.
class MessageListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Lists are made by their view-models")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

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

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Changes the rows by one splice (see ListSplice) and announces the
    // changed roles of the rows that stay.
    void setMessages(std::vector<StoredMessage> messages);
    const std::vector<StoredMessage>& messages() const { return messages_; }
    std::optional<StoredMessage> find(const QString& key) const;
    // The calendar day that counts as today for the dates; the current one by default.
    void setToday(std::function<QDate()> today) { today_ = std::move(today); }

    // "(no subject)" when the subject is absent.
    static QString subjectText(const StoredMessage& message);
    // The display name, else the address.
    static QString senderText(const StoredMessage& message);
    // The sender, then " · " and the preview when there is one.
    static QString subtitleText(const StoredMessage& message);

signals:
    void countChanged();

protected:
    const StoredMessage& at(int row) const { return messages_[static_cast<std::size_t>(row)]; }

    // The roles whose values differ between two versions of one message.
    virtual QList<int> changedRoles(const StoredMessage& before, const StoredMessage& after) const;

private:

    std::vector<StoredMessage> messages_;
    std::function<QDate()> today_ = [] { return QDate::currentDate(); };
};

}  // namespace fenro
