#pragma once

#include "store/accounts/imap_config.h"
#include "mail/imap/imap_inbox_sync.h"
#include "mail/imap/imap_session.h"
#include "mail/provider/mail_provider.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QThreadPool>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace fenro {

// Reads the stored settings of an account; none when nothing is stored.
using ImapConfigSource = std::function<QCoro::Task<std::optional<ImapConfig>>(QString accountId)>;
// A new, unconnected session with the account's settings as stored now.
using ImapSessionFactory = std::function<QCoro::Task<std::shared_ptr<ImapSession>>()>;

// A factory reading the settings afresh from `source` at every call; fails
// with GoogleAuthException when none are stored.
ImapSessionFactory imapSessionFactory(QString accountId, ImapConfigSource source);

// The provider for "imap_smtp" accounts: INBOX and the mailboxes mirrored into
// SENT, ARCHIVE and TRASH over IMAP (remote ids as imapRemoteId makes them),
// sending over SMTP, both with implicit TLS. Synchronisation steps and operations share one
// logged-in session, opened at first use and run on a worker thread one
// operation at a time; after a failure the session is dropped and the next
// operation opens a new one. Every message carries a thread id from its
// headers.
class ImapSmtpProvider : public MailProvider {
public:
    // How long one IDLE lasts before it is issued again: servers may end an
    // IDLE after 30 minutes.
    static constexpr std::chrono::seconds idleReissue{25 * 60};

    ImapSmtpProvider(QString accountId, ImapSessionFactory sessionFactory, ImapSyncLimits limits = {});
    // Stops the IDLE wait and waits for its thread.
    ~ImapSmtpProvider() override;

    QCoro::Task<SyncResult> synchronize(SyncCursorData cursor) override;
    QCoro::Task<MailMessage> fetchMessage(QString remoteId) override;
    // All of them over one connection with one UID FETCH.
    QCoro::Task<std::vector<MailMessage>> fetchMessages(std::vector<QString> remoteIds) override;
    QCoro::Task<> send(DraftMessage draft) override;
    // Submits over SMTP, awaits `accepted`, then files the sent copy.
    QCoro::Task<> submit(DraftMessage draft, SendAccepted accepted) override;
    QCoro::Task<bool> hasSentMessage(QString rfcMessageId) override;
    QCoro::Task<> markRead(QString remoteId, bool read) override;
    QCoro::Task<> setStarred(QString remoteId, bool starred) override;
    // "TRASH" moves to the trash, "ARCHIVE" to the archive mailbox; any other
    // mailbox does nothing.
    QCoro::Task<> move(QString remoteId, QString mailbox) override;
    QCoro::Task<> deleteMessage(QString remoteId) override;
    QCoro::Task<> markSpam(QString remoteId) override;
    // Moves a message named in a mirrored mailbox straight back; one named by
    // its old INBOX UID is found by Message-ID in the archive (from
    // "ARCHIVE") or the trash (from anything else), and without a Message-ID
    // nothing happens.
    QCoro::Task<> restoreToInbox(QString remoteId, QString from, std::optional<QString> rfcMessageId) override;
    QCoro::Task<QByteArray> downloadAttachment(QString remoteId, QString attachmentId) override;
    // IDLE on INBOX over a second session of its own, on a thread of its own;
    // after a failure the next wait opens a new connection.
    QCoro::Task<InboxWait> waitForInboxChange() override;
    void stopWaiting() override;

private:
    template <typename Work>
    QCoro::Task<std::invoke_result_t<Work, ImapSession&>> withSession(Work work);

    QCoro::Task<std::shared_ptr<ImapSession>> openSession();

    // Held by the worker thread while it uses the session.
    struct SharedSession {
        std::mutex inUse;
        std::shared_ptr<ImapSession> session;
    };

    QString accountId_;
    ImapSessionFactory sessionFactory_;
    ImapSyncLimits limits_;
    std::shared_ptr<SharedSession> shared_ = std::make_shared<SharedSession>();
    std::shared_ptr<ImapSession> idleSession_;
    std::unique_ptr<QThreadPool> idlePool_;
    bool stopped_ = false;
};

}  // namespace fenro
