#pragma once

#include "store/contracts/mailbox_store.h"
#include "ui/folders/message_list_model.h"

namespace fenro {

// The rows of a search: each message with the folder it lies in and its
// sender, subject and preview as escaped rich text with the matched terms
// in bold.
class SearchResultsModel : public MessageListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Lists are made by their view-models")

public:
    enum SearchRole {
        FolderRole = NextRole,
        SenderMarkupRole,
        SubjectMarkupRole,
        PreviewMarkupRole,
    };

    explicit SearchResultsModel(QObject* parent = nullptr);

    // The found messages and the folded texts they were found by.
    void setResults(std::vector<FoundMessage> found, std::vector<QString> matched);
    const std::vector<QString>& matched() const { return matched_; }

    // The folder as the lists name it: "Inbox", "Archive" and so on.
    static QString folderName(const QString& folder);

private:
    // The folder of each found message, by its key, now and (while the rows
    // change) before.
    QHash<QString, QString> folders_;
    QHash<QString, QString> foldersBefore_;
    std::vector<QString> matched_;
    // Whether the new results mark other texts than the rows shown.
    bool marksChanged_ = false;
};

}  // namespace fenro
