#pragma once

#include "store/records/stored_message.h"
#include "ui/reader/reader_body.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QSet>
#include <QStringList>

#include <optional>
#include <vector>

namespace fenro {

// One message of an open conversation: whether it is expanded, its body once
// loaded, and its attachments with the ones being opened.
struct ThreadSection {
    StoredMessage message{};
    // The message lies in the trash: the conversation shows it marked so.
    bool inTrash = false;
    bool expanded = false;
    bool bodyRequested = false;
    std::optional<ReaderBody> body{};
    // The whole of a shortened body in pieces, once the person asks for it.
    QStringList wholePieces{};
    bool attachmentsRequested = false;
    std::vector<MailAttachment> attachments{};
    QSet<QString> opening{};
};

// The sections of the conversation view, oldest message first.
class ThreadSectionModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        SenderRole,
        AddressRole,
        PreviewRole,
        DateRole,
        ExpandedRole,
        BodyLoadingRole,
        BodyRichRole,
        BodyTextRole,
        // Whether the body shows only the beginning of a long text.
        BodyShortenedRole,
        // The whole long text in pieces, once asked for; otherwise empty.
        BodyPiecesRole,
        // [{id, name, size, opening}]
        AttachmentsRole,
        InTrashRole,
    };

    explicit ThreadSectionModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void reset(std::vector<ThreadSection> sections, const QDateTime& now);
    bool contains(int row) const { return row >= 0 && row < rowCount(); }
    const ThreadSection& at(int row) const { return sections_[static_cast<std::size_t>(row)]; }
    // Changes the section at `row` and tells the views.
    void update(int row, const std::function<void(ThreadSection&)>& change);
    // The row of the section showing the message with `key`, or -1.
    int rowOfKey(const QString& key) const;

private:
    std::vector<ThreadSection> sections_;
    QDateTime now_;
};

}  // namespace fenro
