#include "mail/controller/outbox_sender.h"

#include "core/logging/log.h"
#include "mail/composing/draft_composer.h"
#include "mail/provider/mail_provider.h"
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

QCoro::Task<> OutboxSender::send(std::shared_ptr<MessageStore> store, std::shared_ptr<MailProvider> provider,
                                 LocalDraft entry)
{
    DraftMessage message = co_await compose(store, provider, entry);
    message.rfcMessageId = entry.sendingMessageId;
    co_await provider->send(std::move(message));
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
    LocalDraft entry = draft.copyWith(vocabulary::draftStatus::outbox, clock_->now());
    co_await markSending(store, entry);
    inFlight_.insert(entry.id);
    bool sent = false;
    try {
        auto provider = co_await providers_(entry.accountId);
        co_await send(store, provider, entry);
        sent = true;
    } catch (...) {
        // The entry stays in the outbox; the next flush tries again.
        qCWarning(logOutbox) << "draft" << entry.id << "not sent, kept in the outbox:" << currentFailureKind();
    }
    inFlight_.remove(entry.id);
    if (!sent)
        co_return false;
    // The message is out: from here on a store failure is raised, never
    // answered by a second send.
    co_await finishSent(store, entry);
    co_return true;
}

QCoro::Task<> OutboxSender::queueWithUndo(LocalDraft draft)
{
    auto store = co_await store_();
    const QDateTime now = clock_->now();
    co_await store->saveDraft(draft.copyWith(vocabulary::draftStatus::outbox, now, now.addSecs(undoWindow.count())));
}

QCoro::Task<bool> OutboxSender::cancel(QString accountId, QString draftId)
{
    auto store = co_await store_();
    const auto outbox = co_await store->draftsFor(accountId, vocabulary::draftStatus::outbox);
    const auto entry = std::find_if(outbox.begin(), outbox.end(), [&](const LocalDraft& d) { return d.id == draftId; });
    // Checked after the read and before the write with nothing awaited in
    // between: a flush that starts later reads the entry after this write,
    // since the store answers in order, and leaves it alone.
    if (entry == outbox.end() || inFlight_.contains(draftId) || entry->sendingMessageId)
        co_return false;
    co_await store->saveDraft(entry->copyWith(vocabulary::draftStatus::draft, clock_->now(), std::nullopt));
    co_return true;
}

bool OutboxSender::isDue(const LocalDraft& entry) const
{
    return !entry.sendAfter || clock_->now() >= *entry.sendAfter;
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
            try {
                co_await flushEntry(store, entry);
            } catch (...) {
                // The entry stays in the outbox for the next flush.
                qCWarning(logOutbox) << "outbox entry" << entry.id << "not sent:" << currentFailureKind();
            }
            inFlight_.remove(entry.id);
        }
    }
}

QCoro::Task<> OutboxSender::flushEntry(std::shared_ptr<MessageStore> store, LocalDraft entry)
{
    // The list this flush read may be stale: an overlapping flush can have
    // sent the entry, or the user can have taken it back, since then.
    const auto outbox = co_await store->draftsFor(entry.accountId, vocabulary::draftStatus::outbox);
    const auto current = std::find_if(outbox.begin(), outbox.end(), [&](const LocalDraft& d) { return d.id == entry.id; });
    if (current == outbox.end() || !isDue(*current))
        co_return;
    LocalDraft draft = *current;
    auto provider = co_await providers_(draft.accountId);
    // A send of this entry began before and did not finish: the server may
    // have taken the message all the same.
    if (draft.sendingMessageId) {
        const bool alreadySent = co_await provider->hasSentMessage(*draft.sendingMessageId);
        if (alreadySent) {
            co_await finishSent(store, draft);
            co_return;
        }
    }
    co_await markSending(store, draft);
    co_await send(store, provider, draft);
    co_await finishSent(store, draft);
}

}  // namespace fenro
