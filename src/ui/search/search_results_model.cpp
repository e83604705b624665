#include "ui/search/search_results_model.h"

#include "mail/texts/shown_message_text.h"
#include "store/records/mail_vocabulary.h"
#include "mail/texts/search_highlight.h"

namespace fenro {

SearchResultsModel::SearchResultsModel(QObject* parent) : MessageListModel(parent) {}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const StoredMessage& message = at(index.row());
    switch (role) {
    case FolderRole:
        return folderName(folders_[static_cast<std::size_t>(index.row())]);
    case SenderMarkupRole:
        return highlightedText(senderText(message), matched_);
    case SubjectMarkupRole:
        return highlightedText(subjectText(message), matched_);
    case PreviewMarkupRole:
        return highlightedText(shownPreview(message), matched_);
    default:
        return MessageListModel::data(index, role);
    }
}

QHash<int, QByteArray> SearchResultsModel::roleNames() const
{
    QHash<int, QByteArray> names = MessageListModel::roleNames();
    names.insert(FolderRole, "folder");
    names.insert(SenderMarkupRole, "senderMarkup");
    names.insert(SubjectMarkupRole, "subjectMarkup");
    names.insert(PreviewMarkupRole, "previewMarkup");
    return names;
}

void SearchResultsModel::setResults(std::vector<FoundMessage> found, std::vector<QString> matched)
{
    std::vector<StoredMessage> messages;
    folders_.clear();
    for (FoundMessage& one : found) {
        folders_.push_back(std::move(one.folder));
        messages.push_back(std::move(one.message));
    }
    matched_ = std::move(matched);
    setMessages(std::move(messages));
}

QString SearchResultsModel::folderName(const QString& folder)
{
    namespace names = vocabulary::folder;
    static const QList<std::pair<QString, QString>> shown{
        {names::inbox, QStringLiteral("Inbox")},   {names::archive, QStringLiteral("Archive")},
        {names::sent, QStringLiteral("Sent")},     {names::trash, QStringLiteral("Trash")},
        {names::snoozed, QStringLiteral("Snoozed")}};
    for (const auto& [name, text] : shown) {
        if (folder == name)
            return text;
    }
    return folder;
}

}  // namespace fenro
