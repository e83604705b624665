#include "features/mail/data/imap/imap_smtp_provider.h"

#include "core/async/blocking.h"
#include "features/mail/data/imap/imap_inbox_sync.h"
#include "features/mail/domain/mail_vocabulary.h"
#include "features/mail/domain/provider_errors.h"

#include <QRegularExpression>

#include <limits>
#include <map>

namespace fenro {

namespace {

// Takes its parameters by value because a coroutine keeps them in its frame; references could
// dangle while `source` is awaited.
QCoro::Task<std::shared_ptr<ImapSession>> newSession(QString accountId, ImapConfigSource source)
{
    std::optional<ImapConfig> config = co_await source(accountId);
    if (!config)
        throw GoogleAuthException(QStringLiteral("No stored IMAP settings for %1. Reconnect the account.").arg(accountId));
    co_return std::make_shared<ImapSession>(std::move(*config));
}

MailMessage withRemoteId(MailMessage message, QString remoteId)
{
    message.remoteId = std::move(remoteId);
    return message;
}

}  // namespace

ImapSessionFactory imapSessionFactory(QString accountId, ImapConfigSource source)
{
    // This lambda is no coroutine itself: it hands copies of its captures to newSession, so a task
    // in progress does not depend on the factory object staying alive.
    return [accountId = std::move(accountId), source = std::move(source)] { return newSession(accountId, source); };
}

qint64 imapUid(const QString& remoteId)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
    const qint64 uid = digits.match(remoteId).hasMatch() ? remoteId.toLongLong() : 0;
    if (uid < 1 || uid > std::numeric_limits<uint32_t>::max())
        throw TextException(QStringLiteral("\"%1\" is not an IMAP message id.").arg(remoteId));
    return uid;
}

ImapSmtpProvider::ImapSmtpProvider(QString accountId, ImapSessionFactory sessionFactory, ImapSyncLimits limits)
    : accountId_(std::move(accountId)), sessionFactory_(std::move(sessionFactory)), limits_(limits)
{
}

QCoro::Task<std::shared_ptr<ImapSession>> ImapSmtpProvider::openSession()
{
    // Runs on the owning thread only; workers use the copy they were given.
    if (!shared_->session) {
        std::shared_ptr<ImapSession> opened = co_await sessionFactory_();
        // Stored only after the factory succeeded: if it throws, the pointer stays empty and the
        // next operation tries again.
        shared_->session = opened;
        co_return opened;
    }
    // A copy: the task's co_return moves from what it is given.
    std::shared_ptr<ImapSession> kept = shared_->session;
    co_return kept;
}

// Runs `work` on the shared session in a worker thread and returns its result. The closure owns
// copies of all it uses and does not capture `this`. When `work` throws, the session is closed
// while the mutex is still held, so no waiting operation gets in between, and the exception is
// then passed on.
template <typename Work>
QCoro::Task<std::invoke_result_t<Work, ImapSession&>> ImapSmtpProvider::withSession(Work work)
{
    std::shared_ptr<ImapSession> session = co_await openSession();
    auto blocking = [shared = shared_, session, work = std::move(work)]() {
        // Locked inside the closure, so it is the worker that waits for an earlier operation, not
        // the thread that asked. A whole synchronisation step counts as one operation.
        const std::lock_guard<std::mutex> inUse(shared->inUse);
        try {
            return work(*session);
        } catch (...) {
            // The connection may be in any state: the next operation starts
            // on a new one.
            session->close();
            throw;
        }
    };
    co_return co_await runBlocking(std::move(blocking));
}

QCoro::Task<SyncResult> ImapSmtpProvider::synchronize(SyncCursorData cursor)
{
    auto work = [cursor, limits = limits_](ImapSession& session) { return synchronizeInbox(session, cursor, limits); };
    co_return co_await withSession(std::move(work));
}

QCoro::Task<MailMessage> ImapSmtpProvider::fetchMessage(QString remoteId)
{
    const qint64 uid = imapUid(remoteId);
    auto work = [uid](ImapSession& session) { return session.fetchMessage(uid); };
    co_return withRemoteId(co_await withSession(std::move(work)), remoteId);
}

QCoro::Task<std::vector<MailMessage>> ImapSmtpProvider::fetchMessages(std::vector<QString> remoteIds)
{
    std::map<qint64, QString> idsByUid;
    std::vector<qint64> uids;
    for (const QString& remoteId : remoteIds) {
        uids.push_back(imapUid(remoteId));
        idsByUid.emplace(uids.back(), remoteId);
    }
    std::vector<MailMessage> messages;
    if (uids.empty())
        co_return messages;
    auto work = [uids](ImapSession& session) { return session.fetchMessages(uids); };
    for (auto& [uid, message] : co_await withSession(std::move(work)))
        messages.push_back(withRemoteId(std::move(message), idsByUid.at(uid)));
    co_return messages;
}

QCoro::Task<> ImapSmtpProvider::send(DraftMessage draft)
{
    // The account id is also what the session gets as the sender.
    auto work = [draft, from = accountId_](ImapSession& session) { session.sendMessage(draft, from); };
    co_await withSession(std::move(work));
}

QCoro::Task<bool> ImapSmtpProvider::hasSentMessage(QString rfcMessageId)
{
    auto work = [rfcMessageId](ImapSession& session) { return session.hasSentMessage(rfcMessageId); };
    co_return co_await withSession(std::move(work));
}

QCoro::Task<> ImapSmtpProvider::markRead(QString remoteId, bool read)
{
    const qint64 uid = imapUid(remoteId);
    auto work = [uid, read](ImapSession& session) { session.setSeen(uid, read); };
    co_await withSession(std::move(work));
}

QCoro::Task<> ImapSmtpProvider::setStarred(QString remoteId, bool starred)
{
    const qint64 uid = imapUid(remoteId);
    auto work = [uid, starred](ImapSession& session) { session.setFlagged(uid, starred); };
    co_await withSession(std::move(work));
}

QCoro::Task<> ImapSmtpProvider::move(QString remoteId, QString mailbox)
{
    if (mailbox == vocabulary::folder::trash)
        co_await deleteMessage(std::move(remoteId));
    else if (mailbox == vocabulary::folder::archive) {
        const qint64 uid = imapUid(remoteId);
        auto work = [uid](ImapSession& session) { session.moveToArchive(uid); };
        co_await withSession(std::move(work));
    }
}

QCoro::Task<> ImapSmtpProvider::deleteMessage(QString remoteId)
{
    const qint64 uid = imapUid(remoteId);
    auto work = [uid](ImapSession& session) { session.moveToTrash(uid); };
    co_await withSession(std::move(work));
}

QCoro::Task<> ImapSmtpProvider::markSpam(QString remoteId)
{
    const qint64 uid = imapUid(remoteId);
    auto work = [uid](ImapSession& session) { session.moveToJunk(uid); };
    co_await withSession(std::move(work));
}

QCoro::Task<> ImapSmtpProvider::restoreToInbox(QString /*remoteId*/, QString from, std::optional<QString> rfcMessageId)
{
    if (!rfcMessageId || rfcMessageId->isEmpty())
        co_return;
    const QString id = *rfcMessageId;
    if (from == vocabulary::folder::archive) {
        auto work = [id](ImapSession& session) { session.restoreFromArchive(id); };
        co_await withSession(std::move(work));
    } else {
        auto work = [id](ImapSession& session) { session.restoreFromTrash(id); };
        co_await withSession(std::move(work));
    }
}

QCoro::Task<QByteArray> ImapSmtpProvider::downloadAttachment(QString remoteId, QString attachmentId)
{
    const qint64 uid = imapUid(remoteId);
    auto work = [uid, attachmentId](ImapSession& session) { return session.downloadAttachment(uid, attachmentId); };
    co_return co_await withSession(std::move(work));
}

}  // namespace fenro
