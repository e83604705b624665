#pragma once

#include "mail/gmail/gmail_api.h"
#include "mail/provider/mail_provider.h"

#include <memory>

namespace fenro {

// The mail provider of Gmail accounts: operations become label changes,
// trash and history listings of the Gmail API. The first steps list the whole
// mailbox outside Spam and Trash, newest first, one page a step, and then the
// Trash; every step also reads the history since the previous one, all of its
// pages. Many messages are fetched through batches. Drafts and Spam stay out
// of the local mailbox.
class GmailProvider final : public MailProvider {
public:
    explicit GmailProvider(std::unique_ptr<GmailApi> api);

    QCoro::Task<SyncResult> synchronize(SyncCursorData cursor) override;
    QCoro::Task<MailMessage> fetchMessage(QString remoteId) override;
    // Leaves out drafts and spam as well as messages gone from the server.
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
    // Starts the listing over at the mailbox's current history id.
    QCoro::Task<SyncResult> startListing();
    // Adds the listing's next page to `result`.
    QCoro::Task<> continueListing(SyncResult& result);
    QCoro::Task<SyncResult> historySync(SyncCursorData cursor);

    std::unique_ptr<GmailApi> api_;
};

}  // namespace fenro
