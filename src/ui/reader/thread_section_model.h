#pragma once

#include "store/records/stored_message.h"
#include "ui/lists/row_list_model.h"
#include "ui/reader/reader_body.h"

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
class ThreadSectionModel : public RowListModel<ThreadSection> {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        SenderRole,
        AddressRole,
        // The open message's header: the line under the name (see
        // headerDetails), and the date and time in the person's locale.
        DetailsRole,
        FullDateRole,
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

    // Shows another conversation.
    void reset(std::vector<ThreadSection> sections, const QDateTime& now);
    // Changes the section at `row` and tells the views which roles changed.
    using RowListModel::update;
    // The row of the section showing the message with `key`, or -1.
    int rowOfKey(const QString& key) const;

private:
    RoleTable<ThreadSection> sectionRoles();

    QDateTime now_;
};

}  // namespace fenro
