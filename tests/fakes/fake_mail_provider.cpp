/*
 * Operations build one text line for the call and await enter(), which records it, may hold it,
 * and may throw. Only afterwards do they read or change scripted state, so a call that enter()
 * fails leaves queues, maps and sent mail untouched. What an operation returns comes from the
 * queues and maps the test filled beforehand.
 */
#include "fakes/fake_mail_provider.h"

#include "mail/provider/mail_protocol_exception.h"
#include "mail/provider/provider_errors.h"

#include <QCoro/QCoroSignal>

namespace fenro::test {
namespace {

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace

QString FakeMailProvider::describe(const char* operation, const QStringList& arguments)
{
    // Trimming removes the space left by empty arguments, so a send without a subject is recorded
    // as plain "send".
    return (QString::fromLatin1(operation) + QLatin1Char(' ') + arguments.join(QLatin1Char(' '))).trimmed();
}

QCoro::Task<> FakeMailProvider::enter(QString call)
{
    // Recording comes before the hold, so a test sees a held call in `calls` while it still waits.
    calls << call;
    // The operation is the text before the first space: "markRead 7 true" gives "markRead", the
    // name that holdNext() and `failing` are matched against.
    const QString operation = call.section(QLatin1Char(' '), 0, 0);
    // remove() reports whether the name was present and takes it out, so one holdNext() holds a
    // single call and the next one passes.
    if (held_.remove(operation)) {
        // A QTimer repeats by default; single shot makes releaseHeld() fire once. That one timeout
        // resumes whichever calls are waiting on it at the time.
        release_.setSingleShot(true);
        ++waiting_;
        co_await qCoro(&release_, &QTimer::timeout);
        --waiting_;
    }
    // The failure switches are read after the hold, so a test can set them while a call waits. A
    // refused sign-in takes precedence over a failing operation.
    if (signInRefused)
        throw SignInRefused(QStringLiteral("The sign-in has expired or was revoked."));
    if (failing.contains(operation))
        throw std::runtime_error(failureText);
}

QStringList FakeMailProvider::callsOf(const QString& operation) const
{
    QStringList matching;
    for (const QString& call : calls) {
        // The added space stops a name from matching a longer one that starts with it: "send"
        // matches "send Hello" but not "sendLater x".
        if (call == operation || call.startsWith(operation + QLatin1Char(' ')))
            matching << call;
    }
    return matching;
}

QCoro::Task<InboxWait> FakeMailProvider::waitForInboxChange()
{
    co_await enter(QStringLiteral("waitForInboxChange"));
    if (inboxWaits.empty())
        co_return InboxWait::unsupported;
    const std::optional<InboxWait> next = inboxWaits.front();
    inboxWaits.pop_front();
    if (!next)
        throw std::runtime_error(failureText);
    co_return *next;
}

QCoro::Task<SyncResult> FakeMailProvider::synchronize(SyncCursorData cursor)
{
    const QString call = describe("synchronize", {QString::fromStdString(cursor.values.dump())});
    co_await enter(call);
    co_return nextSyncResult(std::move(cursor));
}

SyncResult FakeMailProvider::nextSyncResult(SyncCursorData cursor)
{
    if (syncResults.empty())
        return SyncResult{.cursor = std::move(cursor), .changedIds = {}, .removedIds = {}, .reset = false};
    SyncResult result = syncResults.front();
    syncResults.pop_front();
    return result;
}

QCoro::Task<MailMessage> FakeMailProvider::fetchMessage(QString remoteId)
{
    const QString call = describe("fetchMessage", {remoteId});
    co_await enter(call);
    if (unreachable.contains(remoteId))
        throw std::runtime_error(failureText);
    const auto found = messages.constFind(remoteId);
    if (found == messages.cend())
        throw StatusException(QStringLiteral("FakeMailProvider"), 404, QStringLiteral("no such message"));
    co_return *found;
}

QCoro::Task<> FakeMailProvider::send(DraftMessage draft)
{
    // The line is built before the draft is moved into `sent`. The subject is the only part of the
    // draft it shows.
    const QString call = describe("send", {draft.subject.value_or(QString())});
    co_await enter(call);
    if (sendReplyCode != 0)
        throw SmtpReplyException(sendReplyCode, QStringLiteral("SMTP RCPT TO failed: %1 the server refused it").arg(sendReplyCode));
    // A refused reply code has thrown by now, so from here on the message counts as delivered.
    // hasSentMessage() finds it by this id, even when the answer is then lost below.
    if (draft.rfcMessageId)
        sentMailbox.insert(*draft.rfcMessageId);
    sent.push_back(std::move(draft));
    if (onSent)
        onSent(sent.back());
    if (sendAnswerLost)
        throw std::runtime_error(failureText);
}

QCoro::Task<> FakeMailProvider::submit(DraftMessage draft, SendAccepted accepted)
{
    co_await send(std::move(draft));
    // If send() throws, `accepted` is never called. It completes before the copy is filed, so a
    // failing "fileSentCopy" still leaves the message reported as accepted.
    co_await accepted();
    if (filesSentCopy)
        co_await enter(QStringLiteral("fileSentCopy"));
}

QCoro::Task<bool> FakeMailProvider::hasSentMessage(QString rfcMessageId)
{
    const QString call = describe("hasSentMessage", {rfcMessageId});
    co_await enter(call);
    co_return sentMailbox.contains(rfcMessageId);
}

QCoro::Task<> FakeMailProvider::markRead(QString remoteId, bool read)
{
    const QString call = describe("markRead", {remoteId, flag(read)});
    co_await enter(call);
}

QCoro::Task<> FakeMailProvider::setStarred(QString remoteId, bool starred)
{
    const QString call = describe("setStarred", {remoteId, flag(starred)});
    co_await enter(call);
}

QCoro::Task<> FakeMailProvider::move(QString remoteId, QString mailbox)
{
    const QString call = describe("move", {remoteId, mailbox});
    co_await enter(call);
}

QCoro::Task<> FakeMailProvider::deleteMessage(QString remoteId)
{
    // The recorded name is "delete", not the method's name, so `failing`, holdNext() and callsOf()
    // need "delete".
    const QString call = describe("delete", {remoteId});
    co_await enter(call);
}

QCoro::Task<> FakeMailProvider::markSpam(QString remoteId)
{
    const QString call = describe("markSpam", {remoteId});
    co_await enter(call);
}

QCoro::Task<> FakeMailProvider::restoreToInbox(QString remoteId, QString from, std::optional<QString> rfcMessageId)
{
    // The dash stands for an absent Message-ID, so the line still has its third argument.
    const QString call = describe("restoreToInbox", {remoteId, from, rfcMessageId.value_or(QString::fromLatin1("-"))});
    co_await enter(call);
}

QCoro::Task<QByteArray> FakeMailProvider::downloadAttachment(QString remoteId, QString attachmentId)
{
    const QString call = describe("downloadAttachment", {remoteId, attachmentId});
    co_await enter(call);
    const auto found = attachments.constFind(remoteId + QLatin1Char('/') + attachmentId);
    if (found == attachments.cend())
        throw std::runtime_error("no such attachment");
    co_return *found;
}

}  // namespace fenro::test
