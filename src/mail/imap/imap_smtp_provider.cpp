/*
 * Offers one account's mail operations as coroutines on top of the blocking ImapSession. An
 * operation packs its arguments into a callable, and withSession runs that through runBlocking on
 * a shared session, opened on first use and guarded by a mutex. Waiting for INBOX changes has a
 * second session and a thread pool of its own, so a long wait does not hold up the other
 * operations. Destruction ends that wait before the members go away.
 */
#include "mail/imap/imap_smtp_provider.h"

#include "core/async/blocking.h"
#include "mail/imap/imap_account_sync.h"
#include "mail/imap/imap_mirrored_folders.h"
#include "store/records/mail_vocabulary.h"
#include "mail/provider/provider_errors.h"

#include <map>

namespace fenro {

namespace {

QCoro::Task<std::shared_ptr<ImapSession>> newSession(QString accountId, ImapConfigSource source)
{
    // The settings are read anew for each session. Creating the session does not connect yet; it
    // does so on its first call that needs the server.
    std::optional<ImapConfig> config = co_await source(accountId);
    if (!config)
        throw GoogleAuthException(QStringLiteral("No stored IMAP settings for %1. Reconnect the account.").arg(accountId));
    co_return std::make_shared<ImapSession>(std::move(*config));
}

// The fetched message under its remote id, filed by the server in the folder
// its mailbox mirrors (INBOX leaves the local folder alone).
MailMessage fetchedAs(MailMessage message, const ImapMessageRef& at)
{
    message.remoteId = imapRemoteId(at);
    if (at.folder != vocabulary::folder::inbox)
        message.serverState.folder = at.folder;
    return message;
}

}  // namespace

ImapSessionFactory imapSessionFactory(QString accountId, ImapConfigSource source)
{
    // The factory can be called repeatedly, and is: once for the shared session and once for the
    // waiting one. newSession takes its arguments by value, so its coroutine keeps its own copies
    // while suspended.
    return [accountId = std::move(accountId), source = std::move(source)] { return newSession(accountId, source); };
}

ImapSmtpProvider::ImapSmtpProvider(QString accountId, ImapSessionFactory sessionFactory, ImapSyncLimits limits)
    : accountId_(std::move(accountId)),
      sessionFactory_(std::move(sessionFactory)),
      limits_(limits),
      idlePool_(std::make_unique<QThreadPool>())
{
    // A session may be used by one thread at a time; with a single thread here, two waits on the
    // idle session cannot overlap.
    idlePool_->setMaxThreadCount(1);
}

ImapSmtpProvider::~ImapSmtpProvider()
{
    // The stop has to come first: waitForDone blocks until the running wait returns, which could
    // otherwise take the whole wait period.
    stopWaiting();
    idlePool_->waitForDone();
}

QCoro::Task<std::shared_ptr<ImapSession>> ImapSmtpProvider::openSession()
{
    // Runs on the owning thread only; workers use the copy they were given.
    if (!shared_->session) {
        // The session is stored only once the factory has delivered it, so after a failure the
        // next operation tries to open one again.
        std::shared_ptr<ImapSession> opened = co_await sessionFactory_();
        shared_->session = opened;
        co_return opened;
    }
    // A copy: the task's co_return moves from what it is given.
    std::shared_ptr<ImapSession> kept = shared_->session;
    co_return kept;
}

// Runs `work` on the shared session and hands back its result. The callable runs on another
// thread, so it should own what it uses; the callers here capture by value. It is called through a
// const lambda, so it cannot be a mutable one.
template <typename Work>
QCoro::Task<std::invoke_result_t<Work, ImapSession&>> ImapSmtpProvider::withSession(Work work)
{
    std::shared_ptr<ImapSession> session = co_await openSession();
    // The lambda holds the shared state and the session itself, not `this`, so both outlive the
    // blocking call.
    auto blocking = [shared = shared_, session, work = std::move(work)]() {
        // Held for the whole of `work` and for the close after a failure, so operations take turns
        // and none meets a connection that is half closed.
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
    auto work = [cursor, limits = limits_](ImapSession& session) { return synchronizeAccount(session, cursor, limits); };
    co_return co_await withSession(std::move(work));
}

QCoro::Task<MailMessage> ImapSmtpProvider::fetchMessage(QString remoteId)
{
    const ImapMessageRef at = imapMessageRef(remoteId);
    auto work = [at](ImapSession& session) { return session.fetchMessage(at); };
    co_return fetchedAs(co_await withSession(std::move(work)), at);
}

QCoro::Task<std::vector<MailMessage>> ImapSmtpProvider::fetchMessages(std::vector<QString> remoteIds)
{
    std::vector<ImapMessageRef> asked;
    for (const QString& remoteId : remoteIds)
        asked.push_back(imapMessageRef(remoteId));
    std::vector<MailMessage> messages;
    // Nothing asked means no session is opened.
    if (asked.empty())
        co_return messages;
    // One UID FETCH per mailbox, answered in the order asked.
    auto work = [asked](ImapSession& session) {
        // Grouping saves switching mailboxes back and forth: asked for inbox 7, archive 3, inbox
        // 9, this holds inbox {7, 9} and archive {3}, which makes two fetchMessages calls. The
        // loop over `asked` then restores the order 7, 3, 9.
        std::map<QString, std::vector<qint64>> uidsByFolder;
        for (const ImapMessageRef& at : asked)
            uidsByFolder[at.folder].push_back(at.uid);
        std::map<std::pair<QString, qint64>, MailMessage> fetched;
        for (const auto& [folder, uids] : uidsByFolder) {
            for (auto& [uid, message] : session.fetchMessages(folder, uids))
                fetched.emplace(std::make_pair(folder, uid), std::move(message));
        }
        std::vector<MailMessage> ordered;
        for (const ImapMessageRef& at : asked) {
            // A message the server no longer holds has no entry and is skipped, so the answer can
            // be shorter than the request. Match results by remoteId, not by position.
            if (auto found = fetched.find({at.folder, at.uid}); found != fetched.end())
                ordered.push_back(fetchedAs(std::move(found->second), at));
        }
        return ordered;
    };
    co_return co_await withSession(std::move(work));
}

QCoro::Task<> ImapSmtpProvider::send(DraftMessage draft)
{
    SendAccepted nothingMore = []() -> QCoro::Task<> { co_return; };
    co_await submit(std::move(draft), std::move(nothingMore));
}

// Three steps in a fixed order: SMTP submission, the caller's `accepted`, then the sent copy. If
// submission throws, `accepted` is never run; if `accepted` throws, no copy is filed.
QCoro::Task<> ImapSmtpProvider::submit(DraftMessage draft, SendAccepted accepted)
{
    auto submitting = [draft, from = accountId_](ImapSession& session) { return session.submit(draft, from); };
    const OutgoingMessage message = co_await withSession(std::move(submitting));
    // Awaited between the two session calls, so the mutex is free here and other operations may
    // run before the copy is filed.
    co_await accepted();
    auto filing = [message](ImapSession& session) { session.fileSentCopy(message); };
    co_await withSession(std::move(filing));
}

QCoro::Task<bool> ImapSmtpProvider::hasSentMessage(QString rfcMessageId)
{
    auto work = [rfcMessageId](ImapSession& session) { return session.hasSentMessage(rfcMessageId); };
    co_return co_await withSession(std::move(work));
}

QCoro::Task<> ImapSmtpProvider::markRead(QString remoteId, bool read)
{
    const ImapMessageRef at = imapMessageRef(remoteId);
    auto work = [at, read](ImapSession& session) { session.setSeen(at, read); };
    co_await withSession(std::move(work));
}

QCoro::Task<> ImapSmtpProvider::setStarred(QString remoteId, bool starred)
{
    const ImapMessageRef at = imapMessageRef(remoteId);
    auto work = [at, starred](ImapSession& session) { session.setFlagged(at, starred); };
    co_await withSession(std::move(work));
}

// Acts on trash and archive; any other mailbox name completes without contacting the server.
QCoro::Task<> ImapSmtpProvider::move(QString remoteId, QString mailbox)
{
    if (mailbox == vocabulary::folder::trash)
        co_await deleteMessage(std::move(remoteId));
    else if (mailbox == vocabulary::folder::archive) {
        const ImapMessageRef at = imapMessageRef(remoteId);
        auto work = [at](ImapSession& session) { session.moveToArchive(at); };
        co_await withSession(std::move(work));
    }
}

// A message already in the trash, or on a server without a trash mailbox, is flagged deleted and
// expunged instead of moved.
QCoro::Task<> ImapSmtpProvider::deleteMessage(QString remoteId)
{
    const ImapMessageRef at = imapMessageRef(remoteId);
    auto work = [at](ImapSession& session) { session.moveToTrash(at); };
    co_await withSession(std::move(work));
}

QCoro::Task<> ImapSmtpProvider::markSpam(QString remoteId)
{
    const ImapMessageRef at = imapMessageRef(remoteId);
    auto work = [at](ImapSession& session) { session.moveToJunk(at); };
    co_await withSession(std::move(work));
}

QCoro::Task<> ImapSmtpProvider::restoreToInbox(QString remoteId, QString from, std::optional<QString> rfcMessageId)
{
    const ImapMessageRef at = imapMessageRef(remoteId);
    // A message still named by its INBOX UID is found by its Message-ID.
    const bool findable = at.folder != vocabulary::folder::inbox || (rfcMessageId && !rfcMessageId->isEmpty());
    if (!findable)
        co_return;
    // Without a Message-ID the message lies outside INBOX, and the session then moves it by folder
    // and UID without reading `id`.
    auto work = [at, from, id = rfcMessageId.value_or(QString())](ImapSession& session) {
        session.restoreToInbox(at, from, id);
    };
    co_await withSession(std::move(work));
}

QCoro::Task<QByteArray> ImapSmtpProvider::downloadAttachment(QString remoteId, QString attachmentId)
{
    const ImapMessageRef at = imapMessageRef(remoteId);
    auto work = [at, attachmentId](ImapSession& session) { return session.downloadAttachment(at, attachmentId); };
    co_return co_await withSession(std::move(work));
}

QCoro::Task<InboxWait> ImapSmtpProvider::waitForInboxChange()
{
    if (!idleSession_ && !stopped_) {
        std::shared_ptr<ImapSession> opened = co_await sessionFactory_();
        idleSession_ = opened;
    }
    // Checked again because stopWaiting may have run while the session was being opened, when
    // there was no idleSession_ for it to stop.
    if (stopped_)
        co_return InboxWait::quiet;
    auto wait = [session = idleSession_]() {
        try {
            return session->waitForInboxChange(idleReissue);
        } catch (...) {
            // Only the connection is dropped. The session object stays and remembers the INBOX
            // status it last saw, so the next wait reconnects and still reports a change that
            // happened in between.
            session->close();
            throw;
        }
    };
    co_return co_await runBlocking(idlePool_.get(), std::move(wait));
}

void ImapSmtpProvider::stopWaiting()
{
    // The flag covers the time before an idle session exists; the session's own stop ends a wait
    // in progress. No method here clears the flag, so later waits answer `quiet`.
    stopped_ = true;
    if (idleSession_)
        idleSession_->stopWaiting();
}

}  // namespace fenro
