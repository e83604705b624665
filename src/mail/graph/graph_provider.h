#pragma once

#include "mail/graph/graph_api.h"
#include "mail/graph/graph_codec.h"
#include "mail/provider/mail_provider.h"

#include <memory>

namespace fenro {

// The mail provider of Microsoft 365 and Outlook accounts: operations become
// folder moves and message updates of Microsoft Graph. Synchronisation runs a
// delta query per tracked folder (Inbox, Sent Items, Deleted Items,
// Archive), a few pages a step, so that the first rounds list each folder
// whole. A message that leaves one tracked folder for another changes folder;
// one is removed only when it is in none of them. It remembers the folders
// once looked up, for its own lifetime.
class GraphProvider final : public MailProvider {
public:
    explicit GraphProvider(std::unique_ptr<GraphApi> api);

    QCoro::Task<SyncResult> synchronize(SyncCursorData cursor) override;
    QCoro::Task<MailMessage> fetchMessage(QString remoteId) override;
    // Reads the messages, and the attachments of those that have some,
    // through batches.
    QCoro::Task<std::vector<MailMessage>> fetchMessages(std::vector<QString> remoteIds) override;
    QCoro::Task<> send(DraftMessage draft) override;
    QCoro::Task<bool> hasSentMessage(QString rfcMessageId) override;
    QCoro::Task<> markRead(QString remoteId, bool read) override;
    QCoro::Task<> setStarred(QString remoteId, bool starred) override;
    QCoro::Task<> move(QString remoteId, QString mailbox) override;
    QCoro::Task<> deleteMessage(QString remoteId) override;
    QCoro::Task<> markSpam(QString remoteId) override;
    QCoro::Task<> restoreToInbox(QString remoteId, QString from, std::optional<QString> rfcMessageId) override;
    QCoro::Task<QByteArray> downloadAttachment(QString remoteId, QString attachmentId) override;

private:
    struct TrackedFolder {
        QString wellKnownName{};
        QString localName{};
        QString id{};
        qint64 totalItemCount = 0;
    };
    // What one step saw in every folder's delta.
    struct DeltaStep;

    QCoro::Task<> lookUpFolders();
    QCoro::Task<> readFolderDelta(TrackedFolder folder, DeltaStep& step);
    // Where a message reported removed from a folder went: it changes
    // folder when it is in another tracked one, and is removed otherwise.
    QCoro::Task<> placeRemoved(QString remoteId, SyncResult& result);
    std::optional<QString> localFolderOf(const QString& folderId) const;
    MailMessage messageOf(const GraphMessageData& message, std::vector<MailAttachment> attachments) const;
    QCoro::Task<QString> findDeletedItems();
    // Whether a message with the Message-ID already went out; drafts an
    // interrupted send left with it are deleted.
    QCoro::Task<bool> wentOutBefore(QString rfcMessageId);
    // The draft the message goes out as: a new one, or for an answer the one
    // the server creates from the original (a new one when that is gone).
    QCoro::Task<QString> createDraftFor(DraftMessage draft);
    QCoro::Task<> attach(QString draftId, DraftAttachmentData attachment);
    QCoro::Task<> discardDraft(QString draftId);

    std::unique_ptr<GraphApi> api_;
    std::vector<TrackedFolder> folders_;
    QString deletedItemsId_;
};

}  // namespace fenro
