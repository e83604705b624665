/*
 * Declares the Gmail implementation of the MailProvider interface. synchronize() reports changed
 * and removed ids with a new cursor, and fetchMessage() loads the content of one id. The object
 * keeps no sync position itself, so a caller must hand back the cursor of the last result.
 */
#pragma once

#include "features/gmail/gmail_api.h"
#include "features/mail/domain/mail_provider.h"

#include <memory>

namespace fenro {

// The mail provider of Gmail accounts: operations become label changes,
// trash and history listings of the Gmail API.
class GmailProvider final : public MailProvider {
public:
    explicit GmailProvider(std::unique_ptr<GmailApi> api);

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
    QCoro::Task<SyncResult> initialSync();
    QCoro::Task<SyncResult> historySync(QString historyId);
    QCoro::Task<SyncCursorData> currentPosition();

    // The only state, owned here alone. Running tasks use it after they resume, so the provider
    // must outlive them.
    std::unique_ptr<GmailApi> api_;
};

}  // namespace fenro
