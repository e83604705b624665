#pragma once

#include "mail/provider/mail_provider.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>

namespace fenro::test {

// A scriptable provider. Every call is recorded as one line, the operation's
// name followed by its arguments ("markRead 7 true"). An operation can be set
// to fail, and a call can be held open until the test releases it, so that
// interleavings of overlapping callers can be arranged on the event loop.
class FakeMailProvider final : public MailProvider {
public:
    QCoro::Task<SyncResult> synchronize(SyncCursorData cursor) override;
    QCoro::Task<MailMessage> fetchMessage(QString remoteId) override;
    QCoro::Task<> send(DraftMessage draft) override;
    QCoro::Task<> submit(DraftMessage draft, SendAccepted accepted) override;
    QCoro::Task<bool> hasSentMessage(QString rfcMessageId) override;
    QCoro::Task<> markRead(QString remoteId, bool read) override;
    QCoro::Task<> setStarred(QString remoteId, bool starred) override;
    QCoro::Task<> move(QString remoteId, QString mailbox) override;
    QCoro::Task<> deleteMessage(QString remoteId) override;
    QCoro::Task<> markSpam(QString remoteId) override;
    QCoro::Task<> restoreToInbox(QString remoteId, QString from, std::optional<QString> rfcMessageId) override;
    QCoro::Task<QByteArray> downloadAttachment(QString remoteId, QString attachmentId) override;
    // Answers with the front of `inboxWaits` (an empty entry fails as a
    // dropped connection), or `unsupported` when none is queued, as a server
    // without IDLE.
    QCoro::Task<InboxWait> waitForInboxChange() override;
    void stopWaiting() override { stoppedWaiting = true; }

    // Scripting
    // The next `synchronize` answers with the front result; when none is
    // queued it answers with the cursor it got and no changes.
    std::deque<SyncResult> syncResults;
    // Messages `fetchMessage` knows; others answer 404 as a server answers
    // for a message it no longer holds.
    QHash<QString, MailMessage> messages;
    // Remote ids whose fetch fails as if the connection dropped.
    QSet<QString> unreachable;
    std::deque<std::optional<InboxWait>> inboxWaits;
    bool stoppedWaiting = false;
    // Attachment bytes by remote id + "/" + attachment id.
    QHash<QString, QByteArray> attachments;
    // Operations (by name, such as "markRead") that fail until removed.
    QSet<QString> failing;
    // While set, every call fails as the token endpoint refusing the
    // account's sign-in would make it fail.
    bool signInRefused = false;
    // While set, a send reaches the server but its answer is lost: the
    // message is sent and the call fails, as a connection dropped after
    // the server accepted it.
    bool sendAnswerLost = false;
    // While not zero, the server answers a send with this SMTP reply code
    // (4xx: try later, 5xx: refused for good) and the message does not go.
    int sendReplyCode = 0;
    // While set, `submit` files the sent copy as a step of its own after the
    // server took the message ("fileSentCopy"), as an IMAP account does.
    bool filesSentCopy = false;
    // The Message-IDs the account's sent mail holds; every send adds its own.
    QSet<QString> sentMailbox;
    // Called once the server holds a sent message.
    std::function<void(const DraftMessage&)> onSent;
    // Makes the next call of `operation` wait until `releaseHeld`.
    void holdNext(const QString& operation) { held_.insert(operation); }
    void releaseHeld() { release_.start(0); }
    // Calls that are waiting for `releaseHeld`.
    int waitingCalls() const { return waiting_; }

    // Observation
    QStringList calls;
    std::vector<DraftMessage> sent;
    QStringList callsOf(const QString& operation) const;

    static constexpr const char* failureText = "the server is unreachable";

private:
    SyncResult nextSyncResult(SyncCursorData cursor);
    static QString describe(const char* operation, const QStringList& arguments);
    // Records the call line, waits when held, fails when its operation fails.
    QCoro::Task<> enter(QString call);

    QSet<QString> held_;
    QTimer release_;
    int waiting_ = 0;
};

}  // namespace fenro::test
