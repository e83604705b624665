/*
 * Brings the local store up to date with one account's INBOX. syncAccount passes the stored cursor
 * to the provider, writes the reported changes and removals to the store and saves the new cursor
 * at the end. Each changed message is fetched and screened against the account's rules and known
 * correspondents before it is stored. Failures are not caught here and end the run.
 */
#include "features/mail/domain/sync_service.h"

#include "features/mail/domain/mail_provider.h"
#include "features/mail/domain/message_store.h"

namespace fenro {
namespace {

QString screeningStateFor(SenderDecision decision)
{
    switch (decision) {
    case SenderDecision::accept:
        return vocabulary::screening::accepted;
    case SenderDecision::block:
        return vocabulary::screening::blocked;
    case SenderDecision::screen:
        break;
    }
    // Undecided senders end up here, so only an explicit accept yields the accepted state.
    return vocabulary::screening::pending;
}

StoredMessage storedFrom(const QString& accountId, const MailMessage& message, QString screeningState)
{
    return StoredMessage{
        .accountId = accountId,
        .remoteId = message.remoteId,
        .threadId = std::nullopt,
        .fromAddress = message.fromAddress.trimmed().toLower(),
        .fromDisplay = message.fromName,
        .subject = message.subject,
        .preview = message.plainText,
        .sentAt = message.date,
        .isRead = false,
        .isStarred = false,
        .rfcMessageId = message.rfcMessageId,
        .screeningState = std::move(screeningState),
    };
}

}  // namespace

SyncService::SyncService(std::shared_ptr<MessageStore> store, std::shared_ptr<MailProvider> provider,
                         ScreeningEngine engine)
    : store_(std::move(store)), provider_(std::move(provider)), engine_(engine)
{
}

QCoro::Task<> SyncService::syncAccount(QString accountId)
{
    const QString inbox = vocabulary::folder::inbox;
    // Kept out of the awaited expression: GCC 12 mishandles conditional
    // temporaries there.
    const std::optional<SyncCursorData> stored = co_await store_->cursorFor(accountId, inbox);
    SyncCursorData cursor;
    if (stored)
        cursor = *stored;
    const SyncResult result = co_await provider_->synchronize(cursor);
    if (result.reset)
        co_await store_->clearAccount(accountId);

    // Read once ahead of the loop, so that all messages of a run are judged by the same rules.
    const auto rules = co_await store_->senderRules(accountId);
    const auto knownCorrespondents = co_await store_->knownCorrespondents(accountId);
    for (const QString& remoteId : result.changedIds) {
        const MailMessage message = co_await provider_->fetchMessage(remoteId);
        const SenderDecision decision = engine_.decide(message.fromAddress, knownCorrespondents, rules);
        co_await store_->upsertMessage(storedFrom(accountId, message, screeningStateFor(decision)));
    }
    for (const QString& remoteId : result.removedIds)
        co_await store_->removeMessage(accountId, remoteId);
    // Must stay last: if an earlier step fails, the old cursor remains stored and the next run
    // asks again from the old position.
    co_await store_->saveCursor(accountId, inbox, result.cursor);
}

}  // namespace fenro
