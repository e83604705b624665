/*
 * Adds the folder and highlighted sender, subject and preview to the rows of a message list.
 * Folders and matched texts are kept beside the messages, so a row's roles can change while its
 * message stays equal. setResults therefore keeps the earlier folders and a marksChanged_ flag for
 * the roles' comparisons, just as long as setMessages runs.
 */
#include "ui/search/search_results_model.h"

#include "mail/texts/shown_message_text.h"
#include "store/records/mail_vocabulary.h"
#include "mail/texts/search_highlight.h"

#include <utility>

namespace fenro {

SearchResultsModel::SearchResultsModel(QObject* parent) : MessageListModel(parent)
{
    using M = StoredMessage;
    const auto marked = [this](auto fieldsDiffer) {
        return [this, fieldsDiffer](const M& before, const M& after) {
            // A new search can find the same message by other words: its subject is equal, but the
            // bold parts differ.
            return marksChanged_ || fieldsDiffer(before, after);
        };
    };
    roles_.add({
        {FolderRole, "folder", [this](const M& m) { return folderName(folders_.value(m.key())); },
         [this](const M& before, const M& after) {
             // A message that moved from the inbox to the archive between two searches differs
             // here, although its key is the same.
             return foldersBefore_.value(before.key()) != folders_.value(after.key());
         }},
        {SenderMarkupRole, "senderMarkup", [this](const M& m) { return highlightedText(senderText(m), matched_); },
         marked(differIn<M>(&M::fromDisplay, &M::fromAddress))},
        {SubjectMarkupRole, "subjectMarkup", [this](const M& m) { return highlightedText(subjectText(m), matched_); },
         marked(differIn<M>(&M::subject))},
        {PreviewMarkupRole, "previewMarkup", [this](const M& m) { return highlightedText(shownPreview(m), matched_); },
         marked(differIn<M>(&M::preview))},
    });
}

void SearchResultsModel::setResults(std::vector<FoundMessage> found, std::vector<QString> matched)
{
    std::vector<StoredMessage> messages;
    foldersBefore_ = std::exchange(folders_, {});
    for (FoundMessage& one : found) {
        // The key is read before the message is moved from on the next line.
        folders_.insert(one.message.key(), std::move(one.folder));
        messages.push_back(std::move(one.message));
    }
    // Must be compared before matched_ is overwritten.
    marksChanged_ = matched != matched_;
    matched_ = std::move(matched);
    // Comes after the new folders and matched texts are in place, because the role functions read
    // them.
    setMessages(std::move(messages));
    foldersBefore_.clear();
    marksChanged_ = false;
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
    // A folder outside the table is shown under its own name.
    return folder;
}

}  // namespace fenro
