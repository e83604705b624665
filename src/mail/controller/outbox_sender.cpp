#include "mail/controller/outbox_sender.h"

#include "core/logging/log.h"
#include "mail/composing/draft_composer.h"
#include "mail/provider/mail_provider.h"
#include "mail/provider/send_failure.h"
#include "mail/texts/message_preview.h"
#include "store/contracts/message_store.h"
#include "mail/composing/outgoing_message_id.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace fenro {
namespace {

std::vector<DraftAttachmentData> readLocalFiles(const std::vector<QString>& paths)
{
    std::vector<DraftAttachmentData> attachments;
    for (const QString& path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;  // a file that is gone is left out
        attachments.push_back({QFileInfo(path).fileName(), file.readAll()});
    }
    return attachments;
}

QStringList toStringList(const std::vector<QString>& values)
{
    return QStringList(values.begin(), values.end());
}

// The local copy of a sent draft, as the "SENT" folder shows it.
StoredMessage sentCopyOf(const LocalDraft& draft, const QDateTime& sentAt)
{
    return StoredMessage{
        .accountId = draft.accountId,
        .remoteId = vocabulary::localOnlyPrefix + draft.id,
        .threadId = draft.threadRemoteId,
        .fromAddress = draft.accountId,
        .fromDisplay = QStringLiteral("To: ") + toStringList(draft.to).join(QStringLiteral(", ")),
        .subject = draft.subject,
        .preview = previewOf(draft.body),
        .sentAt = sentAt,
        .isRead = true,
        .isStarred = false,
        .rfcMessageId = draft.sendingMessageId,
        .screeningState = vocabulary::screening::accepted,
    };
}

// The pause before the next try of an entry whose sends failed `failures`
// times in a row: none after the first (the next flush tries again), then a
// minute, doubling up to an hour.
std::chrono::seconds retryPause(int failures)
{
    constexpr std::chrono::seconds first{60};
    constexpr std::chrono::seconds longest{3600};
    if (failures <= 1)
        return std::chrono::seconds{0};
    return std::min(first * (1 << std::min(failures - 2, 6)), longest);
}

// The draft as it enters the outbox: nothing of an earlier failed send
// stays with it.
LocalDraft enteringOutbox(const LocalDraft& draft, const QDateTime& now, const std::optional<QDateTime>& sendAfter)
{
    LocalDraft entry = draft.copyWith(vocabulary::draftStatus::outbox, now, sendAfter);
    entry.sendFailure.reset();
    entry.failedSends = 0;
    entry.retryAt.reset();
    return entry;
}

QCoro::Task<std::optional<LocalDraft>> outboxEntry(std::shared_ptr<MessageStore> store, QString accountId, QString id)
{
    const auto outbox = co_await store->draftsFor(accountId, vocabulary::draftStatus::outbox);
    const auto found = std::find_if(outbox.begin(), outbox.end(), [&](const LocalDraft& d) { return d.id == id; });
    co_return found == outbox.end() ? std::nullopt : std::optional<LocalDraft>(*found);
}

}  // namespace

OutboxSender::OutboxSender(StoreSource<MessageStore> store, ProviderSource providers, std::shared_ptr<Clock> clock)
    : store_(std::move(store)), providers_(std::move(providers)), clock_(std::move(clock))
{
}

QCoro::Task<DraftMessage> OutboxSender::compose(std::shared_ptr<MessageStore> store,
                                                std::shared_ptr<MailProvider> provider, LocalDraft draft)
{
    std::vector<DraftAttachmentData> attachments = readLocalFiles(draft.attachmentPaths);
    if (draft.forwardOf) {
        const auto forwarded = co_await store->attachmentsFor(draft.accountId, *draft.forwardOf);
        for (const MailAttachment& attachment : forwarded) {
            QByteArray bytes = co_await provider->downloadAttachment(*draft.forwardOf, attachment.id);
            attachments.push_back({attachment.filename, std::move(bytes)});
        }
    }
    std::optional<QString> signature;
    if (draft.includeSignature)
        signature = co_await store->signatureOf(draft.accountId);

    co_return composeDraft(DraftInput{
        .to = draft.to,
        .cc = draft.cc,
        .bcc = draft.bcc,
        .subject = draft.subject,
        .body = draft.body,
        .signature = signature,
        .kind = draft.kind,
        .inReplyTo = draft.inReplyTo,
        .threadRemoteId = draft.threadRemoteId,
        .rfcInReplyTo = draft.rfcInReplyTo,
        .rfcReferences = draft.rfcReferences,
        .attachments = std::move(attachments),
    });
}

QCoro::Task<> OutboxSender::markSending(std::shared_ptr<MessageStore> store, LocalDraft& entry)
{
    if (entry.sendingMessageId)
        co_return;
    entry.sendingMessageId = newOutgoingMessageId(entry.accountId);
    co_await store->saveDraft(entry);
}

QCoro::Task<OutboxSender::SendAttempt> OutboxSender::send(std::shared_ptr<MessageStore> store,
                                                   std::shared_ptr<MailProvider> provider, LocalDraft entry)
{
    bool accepted = false;
    std::exception_ptr failure;
    try {
        DraftMessage message = co_await compose(store, provider, entry);
        message.rfcMessageId = entry.sendingMessageId;
        SendAccepted onAccepted = [this, store, entry, &accepted] {
            accepted = true;
            return finishSent(store, entry);
        };
        co_await provider->submit(std::move(message), std::move(onAccepted));
    } catch (...) {
        // Once the server took the message, a failure is raised as it is:
        // answering it with another try would send the message twice.
        if (accepted)
            throw;
        failure = std::current_exception();
    }
    co_return SendAttempt{failure};
}

QCoro::Task<> OutboxSender::recordFailure(std::shared_ptr<MessageStore> store, QString accountId, QString id,
                                          std::exception_ptr failure)
{
    const std::optional<LocalDraft> current = co_await outboxEntry(store, accountId, id);
    if (!current)
        co_return;  // sent or taken back meanwhile
    const QDateTime now = clock_->now();
    const QString reason = sendFailureReason(failure);
    if (sendFailureKind(failure) == SendFailureKind::Permanent) {
        // Refused for good: every later try would fail alike, so the message
        // goes back to the drafts, saying why, for the person to correct.
        LocalDraft refused = current->copyWith(vocabulary::draftStatus::draft, now, std::nullopt);
        refused.sendingMessageId.reset();
        refused.failedSends = 0;
        refused.retryAt.reset();
        refused.sendFailure = reason;
        qCWarning(logOutbox) << "outbox entry" << id << "refused for good, back in the drafts";
        co_await store->saveDraft(refused);
        co_return;
    }
    LocalDraft waiting = *current;
    waiting.failedSends = current->failedSends + 1;
    const std::chrono::seconds pause = retryPause(waiting.failedSends);
    waiting.retryAt = pause.count() > 0 ? std::optional<QDateTime>(now.addSecs(pause.count())) : std::nullopt;
    waiting.sendFailure = reason;
    qCWarning(logOutbox) << "outbox entry" << id << "failed" << waiting.failedSends << "times, next try in"
                         << pause.count() << "s";
    co_await store->saveDraft(waiting);
}

QCoro::Task<> OutboxSender::finishSent(std::shared_ptr<MessageStore> store, LocalDraft entry)
{
    // Out of the outbox before anything else can fail, so that a failure
    // while recording the sent copy never sends the message a second time.
    co_await store->deleteDraft(entry.accountId, entry.id);
    co_await recordSent(store, entry);
}

QCoro::Task<> OutboxSender::recordSent(std::shared_ptr<MessageStore> store, LocalDraft draft)
{
    const StoredMessage copy = sentCopyOf(draft, clock_->now());
    co_await store->upsertMessage(copy);
    co_await store->setFolder(draft.accountId, copy.remoteId, vocabulary::folder::sent);
    co_await store->saveBody(draft.accountId, copy.remoteId, draft.body, std::nullopt);
}

QCoro::Task<bool> OutboxSender::sendNow(LocalDraft draft)
{
    auto store = co_await store_();
    LocalDraft entry = enteringOutbox(draft, clock_->now(), draft.sendAfter);
    co_await markSending(store, entry);
    inFlight_.insert(entry.id);
    std::exception_ptr failure;
    try {
        failure = (co_await sendWithProvider(store, entry)).failure;
    } catch (...) {
        // The message is out and a store failure followed: raised, never
        // answered by a second send.
        inFlight_.remove(entry.id);
        throw;
    }
    inFlight_.remove(entry.id);
    if (!failure)
        co_return true;
    qCWarning(logOutbox) << "draft" << entry.id << "not sent:" << failureKindOf(failure);
    co_await recordFailure(store, entry.accountId, entry.id, failure);
    co_return false;
}

QCoro::Task<OutboxSender::SendAttempt> OutboxSender::sendWithProvider(std::shared_ptr<MessageStore> store, LocalDraft entry)
{
    std::shared_ptr<MailProvider> provider;
    try {
        provider = co_await providers_(entry.accountId);
    } catch (...) {
        co_return SendAttempt{std::current_exception()};
    }
    co_return co_await send(store, provider, entry);
}

QCoro::Task<> OutboxSender::queueWithUndo(LocalDraft draft)
{
    auto store = co_await store_();
    const QDateTime now = clock_->now();
    co_await store->saveDraft(enteringOutbox(draft, now, now.addSecs(undoWindow.count())));
}

QCoro::Task<bool> OutboxSender::cancel(QString accountId, QString draftId)
{
    auto store = co_await store_();
    const std::optional<LocalDraft> entry = co_await outboxEntry(store, accountId, draftId);
    // Checked after the read and before the write with nothing awaited in
    // between: a flush that starts later reads the entry after this write,
    // since the store answers in order, and leaves it alone.
    if (!entry || inFlight_.contains(draftId) || entry->sendingMessageId)
        co_return false;
    co_await store->saveDraft(entry->copyWith(vocabulary::draftStatus::draft, clock_->now(), std::nullopt));
    co_return true;
}

bool OutboxSender::isDue(const LocalDraft& entry) const
{
    const QDateTime now = clock_->now();
    return (!entry.sendAfter || now >= *entry.sendAfter) && (!entry.retryAt || now >= *entry.retryAt);
}

QCoro::Task<> OutboxSender::flush(std::vector<QString> accountIds)
{
    auto store = co_await store_();
    for (const QString& accountId : accountIds) {
        const auto outbox = co_await store->draftsFor(accountId, vocabulary::draftStatus::outbox);
        for (const LocalDraft& entry : outbox) {
            if (!isDue(entry) || inFlight_.contains(entry.id))
                continue;
            inFlight_.insert(entry.id);
            std::exception_ptr failure;
            try {
                failure = (co_await flushEntry(store, entry)).failure;
            } catch (...) {
                failure = std::current_exception();
            }
            inFlight_.remove(entry.id);
            if (failure)
                co_await noteFlushFailure(store, entry, failure);
        }
    }
}

QCoro::Task<> OutboxSender::noteFlushFailure(std::shared_ptr<MessageStore> store, LocalDraft entry,
                                             std::exception_ptr failure)
{
    qCWarning(logOutbox) << "outbox entry" << entry.id << "not sent:" << failureKindOf(failure);
    try {
        co_await recordFailure(store, entry.accountId, entry.id, failure);
    } catch (...) {
        // It stays in the outbox as it was, for the next flush.
        qCWarning(logOutbox) << "outbox entry" << entry.id << "failure not recorded:" << currentFailureKind();
    }
}

QCoro::Task<OutboxSender::SendAttempt> OutboxSender::flushEntry(std::shared_ptr<MessageStore> store, LocalDraft entry)
{
    // The list this flush read may be stale: an overlapping flush can have
    // sent the entry, or the user can have taken it back, since then.
    const std::optional<LocalDraft> current = co_await outboxEntry(store, entry.accountId, entry.id);
    if (!current || !isDue(*current))
        co_return SendAttempt{};
    LocalDraft draft = *current;
    auto provider = co_await providers_(draft.accountId);
    // A send of this entry began before and did not finish: the server may
    // have taken the message all the same.
    if (draft.sendingMessageId) {
        const bool alreadySent = co_await provider->hasSentMessage(*draft.sendingMessageId);
        if (alreadySent) {
            co_await finishSent(store, draft);
            co_return SendAttempt{};
        }
    }
    co_await markSending(store, draft);
    co_return co_await send(store, provider, draft);
}

}  // namespace fenro
