#pragma once

#include "store/records/stored_message.h"
#include "ui/lists/row_list_model.h"
#include "mail/conversations/thread_summary.h"

#include <QtQml/qqmlregistration.h>
#include <QDateTime>

#include <optional>
#include <vector>

namespace fenro {

// One row of the message list: a day separator or a conversation. The
// conversation is one of the list model's, which keeps the old ones while
// its rows change; rows stay small, so a splice moves little.
struct InboxRow {
    const ThreadSummary* thread = nullptr;  // null for a separator
    QString dayLabel{};
    QDate day{};  // the separator's day; invalid for undated mail
};

// The rows of the message list: day separators and conversation rows for the
// inbox, or plain rows for search results. Row texts are made when a view asks
// for them, so only the rows on screen cost anything.
class InboxListModel : public RowListModel<InboxRow> {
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

    // Older mail pages in at the end: a view asks for it once per page.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // Whether older mail than the rows shown can be had.
    void setMoreAvailable(bool available);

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
    // The row of the conversation with `key`, or -1.
    int rowOfKey(const QString& key) const;

signals:
    // A view reached the end and older mail is to be loaded.
    void moreRequested();

private:
    RoleTable<InboxRow> inboxRoles();
    // Changes the rows by one splice, so that views keep their place.
    void replace(std::vector<ThreadSummary> threads, std::vector<InboxRow> rows, const QDateTime& now);

    QDateTime now_;
    // While the rows change: whether the day moved on since the last showing.
    bool newDay_ = false;
    // The conversations the rows point into.
    std::vector<ThreadSummary> threads_;
    QString selectedKey_;
    bool moreAvailable_ = false;
    // A page was asked for and has not come in yet.
    bool fetching_ = false;
};

}  // namespace fenro
