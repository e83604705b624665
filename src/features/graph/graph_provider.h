#pragma once

#include "features/graph/graph_api.h"
#include "features/mail/domain/mail_provider.h"

#include <memory>

namespace fenro {

// The mail provider of Microsoft 365 and Outlook accounts: operations become
// folder moves and message updates of Microsoft Graph. It remembers the
// Deleted Items folder once looked up, for its own lifetime.
class GraphProvider final : public MailProvider {
public:
    explicit GraphProvider(std::unique_ptr<GraphApi> api);

    QCoro::Task<SyncResult> synchronize(SyncCursorData cursor) override;
    QCoro::Task<MailMessage> fetchMessage(QString remoteId) override;
    QCoro::Task<> send(DraftMessage draft) override;
    QCoro::Task<> markRead(QString remoteId, bool read) override;
    QCoro::Task<> setStarred(QString remoteId, bool starred) override;
    QCoro::Task<> move(QString remoteId, QString mailbox) override;
    QCoro::Task<> deleteMessage(QString remoteId) override;
    QCoro::Task<> markSpam(QString remoteId) override;
    QCoro::Task<> restoreToInbox(QString remoteId, QString from, std::optional<QString> rfcMessageId) override;
    QCoro::Task<QByteArray> downloadAttachment(QString remoteId, QString attachmentId) override;

private:
    QCoro::Task<QString> findDeletedItems();
    QCoro::Task<> sendAnswer(DraftMessage draft);

    std::unique_ptr<GraphApi> api_;
    QString deletedItemsId_;
};

}  // namespace fenro
