#pragma once

#include "features/mail/domain/stored_message.h"
#include "features/mail/domain/thread_summary.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <QDateTime>

#include <optional>
#include <vector>

namespace fenro {

// The rows of the message list: day separators and conversation rows for the
// inbox, or plain rows for search results. Row texts are made when a view asks
// for them, so only the rows on screen cost anything.
class InboxListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        KindRole = Qt::UserRole + 1,  // "day" or "message"
        LabelRole,                    // the day separator's label, upper-cased
        KeyRole,
        SenderRole,
        SubjectRole,
        PreviewRole,
        DateRole,
        CountRole,
        UnreadRole,
        StarredRole,
        SelectedRole,
    };

    explicit InboxListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The inbox's conversations, with a separator before each new day label.
    void showThreads(std::vector<ThreadSummary> threads, const QDateTime& now);
    // Search results, one row each, without separators.
    void showSearchResults(const std::vector<StoredMessage>& messages, const QDateTime& now);
    void setSelectedKey(const QString& key);

    int conversationCount() const { return static_cast<int>(threads_.size()); }
    // The message of the conversation row with `key`, if it is listed.
    std::optional<StoredMessage> messageWithKey(const QString& key) const;
    // The key of the conversation row at `row` ("" for a separator).
    QString keyAt(int row) const;

private:
    struct Row {
        int thread = -1;  // index into threads_, or -1 for a separator
        QString dayLabel{};
    };

    void replace(std::vector<ThreadSummary> threads, std::vector<Row> rows, const QDateTime& now);
    int rowOfKey(const QString& key) const;

    std::vector<ThreadSummary> threads_;
    std::vector<Row> rows_;
    QDateTime now_;
    QString selectedKey_;
};

}  // namespace fenro
