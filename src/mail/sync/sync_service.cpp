#include "mail/sync/sync_service.h"

#include "mail/provider/mail_provider.h"
#include "mail/texts/message_preview.h"
#include "store/contracts/message_store.h"

#include <algorithm>
#include <optional>

namespace fenro {
namespace {

// Messages fetched and stored together: one provider round and one store
// transaction per chunk.
constexpr std::size_t fetchChunkSize = 200;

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
    return vocabulary::screening::pending;
}

// Whether the message was in the mailbox before `connectedAt`: dated by when
// the server took it in, so that a sender cannot slip past screening by an
// old Date header. Servers date arrivals to the second, so mail of the very
// second of connecting counts as new, and so does an undated message.
bool wasThereAtConnect(const MailMessage& message, const std::optional<QDateTime>& connectedAt)
{
    const std::optional<QDateTime> arrived = message.receivedAt ? message.receivedAt : message.date;
    return connectedAt && arrived && arrived->isValid()
        && arrived->toSecsSinceEpoch() < connectedAt->toSecsSinceEpoch();
}

QString screeningStateFor(const MailMessage& message, SenderDecision decision,
                          const std::optional<QDateTime>& connectedAt)
{
    // The user's own sent mail is never screened, and neither is the mail
    // the mailbox held when it was connected: the user has lived with it.
    // A rule the user made still decides either.
    if (message.serverState.folder == vocabulary::folder::sent)
        return vocabulary::screening::accepted;
    if (decision == SenderDecision::screen && wasThereAtConnect(message, connectedAt))
        return vocabulary::screening::accepted;
    return screeningStateFor(decision);
}

SyncedMessage syncedFrom(const QString& accountId, const MailMessage& message, QString screeningState)
{
    StoredMessage stored{
        .accountId = accountId,
        .remoteId = message.remoteId,
        .threadId = message.threadId,
        .fromAddress = message.fromAddress.trimmed().toLower(),
        .fromDisplay = message.fromName,
        .subject = message.subject,
        .preview = previewOf(message.plainText),
        .sentAt = message.date,
        .isRead = message.serverState.isRead.value_or(false),
        .isStarred = message.serverState.isStarred.value_or(false),
        .rfcMessageId = message.rfcMessageId,
        .screeningState = std::move(screeningState),
        .to = message.to,
        .cc = message.cc,
    };
    return SyncedMessage{.message = std::move(stored),
                         .serverState = message.serverState,
                         .body = StoredBody{.plainText = message.plainText, .html = message.html},
                         .attachments = message.attachments,
                         .mailingList = message.mailingList};
}

std::vector<std::vector<QString>> chunked(const std::vector<QString>& ids, std::size_t size)
{
    std::vector<std::vector<QString>> chunks;
    for (std::size_t start = 0; start < ids.size(); start += size) {
        const auto end = ids.begin() + static_cast<std::ptrdiff_t>(std::min(start + size, ids.size()));
        chunks.emplace_back(ids.begin() + static_cast<std::ptrdiff_t>(start), end);
    }
    return chunks;
}

}  // namespace

SyncService::SyncService(Stores stores, std::shared_ptr<MailProvider> provider, ScreeningEngine engine)
    : stores_(std::move(stores)), provider_(std::move(provider)), engine_(engine)
{
}

SyncService::SyncService(const std::shared_ptr<MessageStore>& store, std::shared_ptr<MailProvider> provider,
                         ScreeningEngine engine)
    : SyncService(Stores{.cursors = store, .accounts = store, .senderRules = store, .mailbox = store},
                  std::move(provider), engine)
{
}

QCoro::Task<SyncPassOutcome> SyncService::syncAccount(QString accountId)
{
    const QString inbox = vocabulary::folder::inbox;
    const std::optional<SyncCursorData> stored = co_await stores_.cursors->cursorFor(accountId, inbox);
    SyncCursorData cursor;
    if (stored)
        cursor = *stored;
    const SyncResult result = co_await provider_->synchronize(cursor);
    if (result.reset)
        co_await stores_.accounts->clearAccount(accountId);

    const auto rules = co_await stores_.senderRules->senderRules(accountId);
    const auto knownCorrespondents = co_await stores_.senderRules->knownCorrespondents(accountId);
    const std::optional<QDateTime> connectedAt = co_await stores_.accounts->connectedAt(accountId);
    // Each chunk is fetched while the one before it is stored: the server
    // and the store work at the same time.
    const std::vector<std::vector<QString>> chunks = chunked(result.changedIds, fetchChunkSize);
    std::optional<QCoro::Task<std::vector<MailMessage>>> nextFetch;
    if (!chunks.empty())
        nextFetch.emplace(provider_->fetchMessages(chunks.front()));
    for (std::size_t index = 0; index < chunks.size(); ++index) {
        // A message the server no longer holds is left out of the answer:
        // it is skipped, and the cursor still moves past it.
        const std::vector<MailMessage> fetched = co_await std::move(*nextFetch);
        nextFetch.reset();
        if (index + 1 < chunks.size())
            nextFetch.emplace(provider_->fetchMessages(chunks[index + 1]));
        std::vector<SyncedMessage> chunk;
        chunk.reserve(fetched.size());
        for (const MailMessage& message : fetched) {
            const SenderDecision decision = engine_.decide(message.fromAddress, knownCorrespondents, rules);
            chunk.push_back(syncedFrom(accountId, message, screeningStateFor(message, decision, connectedAt)));
        }
        if (!chunk.empty())
            co_await stores_.mailbox->storeSyncedMessages(std::move(chunk));
    }
    for (const QString& remoteId : result.removedIds)
        co_await stores_.mailbox->removeMessage(accountId, remoteId);
    if (!result.stateChanges.empty())
        co_await stores_.mailbox->applyServerStates(accountId, result.stateChanges);
    co_await stores_.cursors->saveCursor(accountId, inbox, result.cursor);
    co_return SyncPassOutcome{.hasMore = result.hasMore, .progress = result.progress};
}

}  // namespace fenro
