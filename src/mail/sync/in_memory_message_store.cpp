/*
 * Holds accounts, messages, drafts, rules and queued operations in memory and answers the store's
 * asynchronous calls from them. Message headers sit in a map per account; folders are kept apart
 * from them, and bodies, attachments and mailing-list headers are filed under a key made of
 * account and message. Synced mail enters through storeSyncedMessages, local edits through
 * applyAndQueue. While an operation for a message is queued and not abandoned, server state for
 * that message is held off, so a sync cannot undo an edit the server has yet to receive. No lock
 * is taken, so calls must not overlap across threads.
 */
#include "mail/sync/in_memory_message_store.h"

#include "store/records/message_order.h"
#include "store/queue/operation_merge.h"
#include "mail/texts/search_match.h"

#include <algorithm>

namespace fenro {
QCoro::Task<> InMemoryMessageStore::registerAccount(QString accountId, QString providerType)
{
    // Registering an account again replaces its provider type and leaves its messages, folders and
    // cursor as they are.
    providerTypes_.insertOrAssign(accountId, providerType);
    co_return;
}

QCoro::Task<std::vector<QString>> InMemoryMessageStore::accountIds()
{
    std::vector<QString> ids;
    for (const auto& [accountId, type] : providerTypes_)
        ids.push_back(accountId);
    co_return ids;
}

QCoro::Task<std::optional<QString>> InMemoryMessageStore::providerTypeOf(QString accountId)
{
    const QString* type = providerTypes_.find(accountId);
    co_return type ? std::optional<QString>(*type) : std::nullopt;
}

QCoro::Task<> InMemoryMessageStore::markConnected(QString accountId, QDateTime at)
{
    // The first time is kept: connecting at 10:00 and again at 12:00 still reads 10:00. An account
    // that was never registered is ignored.
    if (providerTypes_.find(accountId) && !connectedAt_.contains(accountId))
        connectedAt_.insert(accountId, at);
    co_return;
}

QCoro::Task<std::optional<QDateTime>> InMemoryMessageStore::connectedAt(QString accountId)
{
    const auto found = connectedAt_.constFind(accountId);
    co_return found == connectedAt_.cend() ? std::nullopt : std::optional<QDateTime>(*found);
}

QCoro::Task<> InMemoryMessageStore::clearAccount(QString accountId)
{
    messages_.remove(accountId);
    leftLists_.remove(accountId);
    co_return;
}

QCoro::Task<> InMemoryMessageStore::upsertMessage(StoredMessage message)
{
    // Replaces the whole header, including the read, starred and screening state, which
    // storeSyncedMessages would keep. Folder, body and attachments are not touched.
    messages_[message.accountId].insertOrAssign(message.remoteId, message);
    co_return;
}

QCoro::Task<> InMemoryMessageStore::storeSyncedMessages(std::vector<SyncedMessage> messages)
{
    for (SyncedMessage& synced : messages) {
        StoredMessage& header = synced.message;
        // Taken now, because `header` is moved into the map further down.
        const QString key = header.key();
        bodies_.insert(key, std::move(synced.body));
        attachments_.insert(key, std::move(synced.attachments));
        if (synced.mailingList)
            mailingLists_.insert(key, *synced.mailingList);
        else
            mailingLists_.remove(key);
        MessagesById& accountMessages = messages_[header.accountId];
        // When the server's copy of a message arrives, the local-only one with the same Message-ID
        // goes, so the message is not listed twice. A synced header that is itself local-only must
        // not trigger this, or it would remove its own earlier copy.
        if (header.rfcMessageId && !vocabulary::isLocalOnly(header.remoteId))
            dropLocalCopyOf(accountMessages, *header.rfcMessageId);
        // For a message already held, the stored flags and screening state replace the incoming
        // ones. Flags from the server come in through applyServerState alone, which respects
        // queued edits: a message marked read here, with that change still queued, stays read
        // although the sync brings it as unread.
        if (const StoredMessage* stored = accountMessages.find(header.remoteId)) {
            header.isRead = stored->isRead;
            header.isStarred = stored->isStarred;
            header.screeningState = stored->screeningState;
        } else {
            // A new message gets its folder here, INBOX when the server names none. This also
            // overwrites an entry left behind by an earlier copy that removeMessage took away.
            folders_[header.accountId].insert(header.remoteId,
                                              synced.serverState.folder.value_or(vocabulary::folder::inbox));
        }
        // Copied because both ids are needed after `header` has been moved from.
        const QString accountId = header.accountId;
        const QString remoteId = header.remoteId;
        accountMessages.insertOrAssign(remoteId, std::move(header));
        // Must follow the insertion: a message that is not in the map yet would be ignored.
        applyServerState(accountId, remoteId, synced.serverState);
    }
    co_return;
}

void InMemoryMessageStore::dropLocalCopyOf(MessagesById& accountMessages, const QString& rfcMessageId)
{
    // Ids are collected first and erased afterwards, since erasing while walking the map would
    // disturb the walk.
    std::vector<QString> localCopies;
    for (const auto& [remoteId, message] : accountMessages) {
        if (vocabulary::isLocalOnly(remoteId) && message.rfcMessageId == rfcMessageId)
            localCopies.push_back(remoteId);
    }
    for (const QString& remoteId : localCopies) {
        // The key is built from the copy's own account id, so it must be computed before the copy
        // is erased.
        const QString key = vocabulary::messageKey(accountMessages.find(remoteId)->accountId, remoteId);
        bodies_.remove(key);
        attachments_.remove(key);
        accountMessages.erase(remoteId);
    }
}

QCoro::Task<> InMemoryMessageStore::applyServerStates(QString accountId, std::vector<ServerStateChange> changes)
{
    // Changes apply in the order given; when one message appears twice, the later change wins for
    // the fields it carries.
    for (const ServerStateChange& change : changes)
        applyServerState(accountId, change.remoteId, change.state);
    co_return;
}

void InMemoryMessageStore::applyServerState(const QString& accountId, const QString& remoteId,
                                            const ServerMessageState& state)
{
    auto found = messages_.find(accountId);
    StoredMessage* message = found == messages_.end() ? nullptr : found->find(remoteId);
    // A queued operation holds off the whole state, not just the field it changes: with a star
    // waiting to be sent, a read flag from the server is skipped as well. Abandoned operations do
    // not count, so server state applies again once an operation is given up.
    if (!message || isQueued(accountId, remoteId))
        return;
    message->isRead = state.isRead.value_or(message->isRead);
    message->isStarred = state.isStarred.value_or(message->isStarred);
    // A snoozed message that the server reports in INBOX stays snoozed, though its flags are still
    // updated. A report of another folder, such as the trash, does move it. Without this test a
    // sync could end a snooze before its time.
    const bool wakesSnoozed = state.folder == vocabulary::folder::inbox
        && folderOf(accountId, remoteId) == vocabulary::folder::snoozed;
    if (state.folder && !wakesSnoozed)
        folders_[accountId].insert(remoteId, *state.folder);
}

QCoro::Task<> InMemoryMessageStore::removeMessage(QString accountId, QString remoteId)
{
    if (auto found = messages_.find(accountId); found != messages_.end())
        found->erase(remoteId);
    co_return;
}

QString InMemoryMessageStore::folderOf(const QString& accountId, const QString& remoteId) const
{
    // A message without a folder entry counts as being in INBOX, which is how one stored by
    // upsertMessage alone shows up there.
    return folders_.value(accountId).value(remoteId, vocabulary::folder::inbox);
}

template <typename Predicate>
std::vector<StoredMessage> InMemoryMessageStore::messagesWhere(const QString& accountId, Predicate predicate) const
{
    // Returns copies, so callers may sort them or move out of them without changing the store. The
    // order is that of the map, so callers that need one sort the result. An unknown account gives
    // an empty list.
    std::vector<StoredMessage> matching;
    const auto found = messages_.constFind(accountId);
    if (found == messages_.cend())
        return matching;
    for (const auto& [remoteId, message] : *found) {
        if (predicate(message))
            matching.push_back(message);
    }
    return matching;
}

QCoro::Task<std::vector<StoredMessage>> InMemoryMessageStore::messagesFor(QString accountId, int limit)
{
    // Not a coroutine itself: it hands back the task of the first page.
    return inboxPage(std::move(accountId), 0, limit);
}

QCoro::Task<std::vector<StoredMessage>> InMemoryMessageStore::inboxPage(QString accountId, int offset, int limit)
{
    auto inbox = messagesWhere(accountId, [&](const StoredMessage& message) {
        return folderOf(accountId, message.remoteId) == vocabulary::folder::inbox;
    });
    messageOrder::newestFirst(inbox);
    // Negative values are raised to 0 before the cast, which would otherwise turn them into huge
    // numbers. With 5 messages, offset 3 and limit 10 give positions 3 to 5, two messages; offset
    // 9 gives 5 to 5, an empty page.
    const std::size_t first = std::min(inbox.size(), static_cast<std::size_t>(std::max(offset, 0)));
    const std::size_t end = std::min(inbox.size(), first + static_cast<std::size_t>(std::max(limit, 0)));
    co_return std::vector<StoredMessage>(inbox.begin() + static_cast<std::ptrdiff_t>(first),
                                         inbox.begin() + static_cast<std::ptrdiff_t>(end));
}

QCoro::Task<MailboxCounts> InMemoryMessageStore::countsFor(QString accountId)
{
    MailboxCounts counts{.accountId = accountId};
    // Covers the account's messages in every folder, not just INBOX. The last argument is 1 for an
    // unread message and 0 for a read one.
    for (const StoredMessage& message : messagesWhere(accountId, [](const StoredMessage&) { return true; }))
        counts.add(folderOf(accountId, message.remoteId), message.screeningState, 1, message.isRead ? 0 : 1);
    co_return counts;
}

QCoro::Task<std::vector<StoredMessage>> InMemoryMessageStore::messagesIn(QString accountId, QString folder)
{
    // Asking for INBOX also returns messages that have no folder entry, through folderOf.
    auto inFolder = messagesWhere(
        accountId, [&](const StoredMessage& message) { return folderOf(accountId, message.remoteId) == folder; });
    messageOrder::newestFirstByEpoch(inFolder);
    co_return inFolder;
}

QCoro::Task<std::vector<StoredMessage>> InMemoryMessageStore::starredMessages(QString accountId)
{
    // Folders are not considered, so a starred message in the trash is listed too.
    auto starred = messagesWhere(accountId, [](const StoredMessage& message) { return message.isStarred; });
    messageOrder::newestFirstByEpoch(starred);
    co_return starred;
}

QCoro::Task<std::optional<StoredMessage>> InMemoryMessageStore::findMessage(QString accountId, QString remoteId)
{
    // Walks the account's messages, but finds at most one, as they are stored by remote id. The
    // caller gets a copy; editing it changes nothing here.
    auto found = messagesWhere(accountId, [&](const StoredMessage& message) { return message.remoteId == remoteId; });
    if (found.empty())
        co_return std::nullopt;
    co_return found.front();
}

QCoro::Task<std::vector<FoundMessage>> InMemoryMessageStore::messagesInThread(QString accountId, QString threadId)
{
    // Taken from all folders, so sent answers stand beside the received messages; each result
    // carries its folder to tell them apart.
    auto thread = messagesWhere(accountId, [&](const StoredMessage& message) { return message.threadId == threadId; });
    messageOrder::oldestFirst(thread);
    std::vector<FoundMessage> found;
    for (StoredMessage& message : thread) {
        // Looked up before the next line moves the message away together with its remote id.
        const QString folder = folderOf(accountId, message.remoteId);
        found.push_back({.message = std::move(message), .folder = folder});
    }
    co_return found;
}

bool InMemoryMessageStore::matches(const MessageQuery& query, const StoredMessage& message) const
{
    const QString key = message.key();
    const auto body = bodies_.constFind(key);
    const auto attachments = attachments_.constFind(key);
    const QString folder = folderOf(message.accountId, message.remoteId);
    // Body and attachments are lent as pointers into the maps, null when none were saved. They
    // hold for this call and must not be kept, since a later save can replace what they point to.
    return matchesSearch(query, {.message = message,
                                 .folder = folder,
                                 .body = body == bodies_.cend() ? nullptr : &*body,
                                 .attachments = attachments == attachments_.cend() ? nullptr : &*attachments});
}

QCoro::Task<std::vector<FoundMessage>> InMemoryMessageStore::searchMessages(QString accountId, MessageQuery query,
                                                                            int limit)
{
    auto matching = messagesWhere(accountId, [&](const StoredMessage& message) { return matches(query, message); });
    messageOrder::newestFirst(matching);
    // Cut after sorting, so the newest matches remain. The minimum makes this only ever shrink the
    // list, and a negative limit leaves nothing.
    matching.resize(std::min<std::size_t>(matching.size(), static_cast<std::size_t>(std::max(limit, 0))));
    std::vector<FoundMessage> found;
    for (StoredMessage& message : matching) {
        QString folder = folderOf(accountId, message.remoteId);
        found.push_back({.message = std::move(message), .folder = std::move(folder)});
    }
    co_return found;
}

QCoro::Task<> InMemoryMessageStore::setMessageFlags(QString accountId, QString remoteId, MessageFlagChanges changes)
{
    auto found = messages_.find(accountId);
    StoredMessage* message = found == messages_.end() ? nullptr : found->find(remoteId);
    // A change to a message not held is dropped without an error; applyAndQueue goes on to queue
    // its operation even so.
    if (!message)
        co_return;
    StoredMessage updated = *message;
    updated.isRead = changes.isRead.value_or(updated.isRead);
    updated.isStarred = changes.isStarred.value_or(updated.isStarred);
    updated.screeningState = changes.screeningState.value_or(updated.screeningState);
    *message = std::move(updated);
}

QCoro::Task<> InMemoryMessageStore::setFolder(QString accountId, QString remoteId, QString folder)
{
    // Does not check that the message exists. A folder set beforehand holds for a message added by
    // upsertMessage, but storeSyncedMessages overwrites it when it adds the message.
    folders_[accountId].insert(remoteId, folder);
    co_return;
}

QCoro::Task<std::optional<StoredBody>> InMemoryMessageStore::bodyFor(QString accountId, QString remoteId)
{
    const auto found = bodies_.constFind(vocabulary::messageKey(accountId, remoteId));
    // None means that no body was ever saved; a body saved with neither text nor HTML still comes
    // back as a value.
    co_return found == bodies_.cend() ? std::nullopt : std::optional<StoredBody>(*found);
}

QCoro::Task<> InMemoryMessageStore::saveBody(QString accountId, QString remoteId, std::optional<QString> plainText,
                                             std::optional<QString> html)
{
    // Both parts are replaced together, so saving HTML alone drops a plain text stored earlier.
    bodies_.insert(vocabulary::messageKey(accountId, remoteId), StoredBody{std::move(plainText), std::move(html)});
    co_return;
}

QCoro::Task<std::vector<MailAttachment>> InMemoryMessageStore::attachmentsFor(QString accountId, QString remoteId)
{
    // An empty list stands both for no attachments and for none saved yet.
    co_return attachments_.value(vocabulary::messageKey(accountId, remoteId));
}

QCoro::Task<> InMemoryMessageStore::saveAttachments(QString accountId, QString remoteId,
                                                    std::vector<MailAttachment> attachments)
{
    attachments_.insert(vocabulary::messageKey(accountId, remoteId), std::move(attachments));
    co_return;
}

QCoro::Task<std::optional<SyncCursorData>> InMemoryMessageStore::cursorFor(QString accountId, QString)
{
    // There is one cursor per account: the second argument is ignored here and in saveCursor, so
    // the last save wins whatever it names.
    const auto found = cursors_.constFind(accountId);
    co_return found == cursors_.cend() ? std::nullopt : std::optional<SyncCursorData>(*found);
}

QCoro::Task<> InMemoryMessageStore::saveCursor(QString accountId, QString, SyncCursorData cursor)
{
    cursors_.insert(accountId, std::move(cursor));
    co_return;
}

QCoro::Task<> InMemoryMessageStore::setSnooze(QString accountId, QString remoteId, QDateTime until)
{
    // Notes the wake time and replaces an earlier one; the message's folder is not changed here.
    snoozes_[accountId].insertOrAssign(remoteId, until);
    co_return;
}

QCoro::Task<std::vector<QString>> InMemoryMessageStore::dueSnoozes(QString accountId, QDateTime now)
{
    std::vector<QString> due;
    for (const auto& [remoteId, wakeAt] : snoozes_.value(accountId)) {
        // A snooze until 09:00 is due at exactly 09:00, one until 09:01 is not. Entries stay until
        // clearSnooze, so the next call returns them again.
        if (wakeAt <= now)
            due.push_back(remoteId);
    }
    co_return due;
}

QCoro::Task<std::optional<MailingListHeaders>> InMemoryMessageStore::mailingListOf(QString accountId,
                                                                                  QString remoteId)
{
    const QString key = vocabulary::messageKey(accountId, remoteId);
    // List headers outlive their message, because removeMessage and clearAccount leave them in
    // place; requiring the header to exist keeps a removed message from answering.
    const std::optional<StoredMessage> stored = co_await findMessage(accountId, remoteId);
    if (!stored || !mailingLists_.contains(key))
        co_return std::nullopt;
    co_return mailingLists_.value(key);
}

QCoro::Task<> InMemoryMessageStore::noteListLeft(QString accountId, QString listKey, QDateTime at)
{
    leftLists_[accountId].insert(listKey, at);
    co_return;
}

QCoro::Task<std::optional<QDateTime>> InMemoryMessageStore::listLeftAt(QString accountId, QString listKey)
{
    const QHash<QString, QDateTime> left = leftLists_.value(accountId);
    if (!left.contains(listKey))
        co_return std::nullopt;
    co_return left.value(listKey);
}

QCoro::Task<std::optional<QString>> InMemoryMessageStore::aiResultFor(QString feature, QString subject)
{
    // Must be built the same way as in saveAiResult: feature "summary" and subject "m1" give
    // "summary:m1".
    const QString id = feature + QLatin1Char(':') + subject;
    if (!aiResults_.contains(id))
        co_return std::nullopt;
    co_return aiResults_.value(id);
}

QCoro::Task<> InMemoryMessageStore::saveAiResult(QString feature, QString subject, QString text, QString)
{
    aiResults_.insert(feature + QLatin1Char(':') + subject, text);
    co_return;
}

QCoro::Task<> InMemoryMessageStore::clearSnooze(QString accountId, QString remoteId)
{
    // Uses find because indexing would add an empty entry for an account without snoozes.
    if (auto found = snoozes_.find(accountId); found != snoozes_.end())
        found->erase(remoteId);
    co_return;
}

QCoro::Task<std::vector<LocalDraft>> InMemoryMessageStore::draftsFor(QString accountId, std::optional<QString> status)
{
    std::vector<LocalDraft> drafts;
    for (const auto& [id, draft] : drafts_) {
        if (draft.accountId == accountId && (!status || draft.status == *status))
            drafts.push_back(draft);
    }
    // Most recently updated first; drafts with equal times keep the order of the map.
    std::stable_sort(drafts.begin(), drafts.end(),
                     [](const LocalDraft& a, const LocalDraft& b) { return a.updatedAt > b.updatedAt; });
    co_return drafts;
}

QCoro::Task<> InMemoryMessageStore::saveDraft(LocalDraft draft)
{
    // Drafts are filed by id alone, so ids must be unique across accounts: saving one under an id
    // in use replaces it. This is also why deleteDraft needs no account.
    drafts_.insertOrAssign(draft.id, draft);
    co_return;
}

QCoro::Task<> InMemoryMessageStore::deleteDraft(QString, QString draftId)
{
    drafts_.erase(draftId);
    co_return;
}

QCoro::Task<std::vector<SenderRule>> InMemoryMessageStore::senderRules(QString accountId)
{
    co_return senderRules_.value(accountId);
}

QCoro::Task<> InMemoryMessageStore::saveSenderRule(QString accountId, SenderRule rule)
{
    // Appended without looking for an equal rule. The order matters, since the screening engine
    // settles equal priorities in favour of the earlier rule.
    senderRules_[accountId].push_back(std::move(rule));
    co_return;
}

QCoro::Task<> InMemoryMessageStore::deleteSenderRule(QString accountId, SenderRule rule)
{
    if (auto found = senderRules_.find(accountId); found != senderRules_.end()) {
        // Priority is not compared, so all rules with this type, value and action go together.
        // Values are compared as stored, without normalizing.
        std::erase_if(*found, [&](const SenderRule& candidate) {
            return candidate.type == rule.type && candidate.normalizedValue == rule.normalizedValue
                && candidate.action == rule.action;
        });
    }
    co_return;
}

QCoro::Task<QSet<QString>> InMemoryMessageStore::knownCorrespondents(QString accountId)
{
    QSet<QString> known;
    // Only people written to count as known; having received mail from someone does not make them
    // so.
    const auto sent = messagesWhere(accountId, [&](const StoredMessage& message) {
        return folderOf(accountId, message.remoteId) == vocabulary::folder::sent;
    });
    for (const StoredMessage& message : sent) {
        for (const auto* recipients : {&message.to, &message.cc}) {
            // Normalized as the screening engine does it, so its direct lookup succeeds without
            // walking the set.
            for (const QString& address : *recipients)
                known.insert(address.trimmed().toLower());
        }
    }
    co_return known;
}

QCoro::Task<std::vector<Correspondent>> InMemoryMessageStore::correspondentsMatching(QString text, int limit)
{
    std::vector<CorrespondentSighting> sightings;
    // Spans all accounts, so an address used in one is suggested in the others.
    for (const QString& accountId : messages_.keys()) {
        const auto all = messagesWhere(accountId, [](const StoredMessage&) { return true; });
        for (const StoredMessage& message : all) {
            const QDateTime at = message.sentAt.value_or(QDateTime());
            // A received message gives one sighting, its sender with the display name. A sent one
            // gives one per recipient, marked as written to: two in To and one in Cc make three.
            if (folderOf(accountId, message.remoteId) != vocabulary::folder::sent) {
                sightings.push_back(
                    {.address = message.fromAddress, .name = message.fromDisplay.value_or(QString()), .at = at});
                continue;
            }
            for (const auto* recipients : {&message.to, &message.cc}) {
                for (const QString& address : *recipients)
                    sightings.push_back({.address = address, .writtenTo = true, .at = at});
            }
        }
    }
    // The limit is applied in the ranking, which needs every sighting, not at collection.
    co_return rankCorrespondents(sightings, text, limit);
}

QCoro::Task<std::optional<QString>> InMemoryMessageStore::signatureOf(QString accountId)
{
    const auto found = signatures_.constFind(accountId);
    co_return found == signatures_.cend() ? std::nullopt : std::optional<QString>(*found);
}

QCoro::Task<> InMemoryMessageStore::setSignature(QString accountId, std::optional<QString> html)
{
    // A blank signature is stored as none, so signatureOf never returns one of spaces alone. The
    // trimmed text serves the test; the original is what is kept.
    if (html && !html->trimmed().isEmpty())
        signatures_.insert(accountId, *html);
    else
        signatures_.remove(accountId);
    co_return;
}

QCoro::Task<bool> InMemoryMessageStore::signInNeeded(QString accountId)
{
    co_return signInNeeded_.contains(accountId);
}

QCoro::Task<> InMemoryMessageStore::setSignInNeeded(QString accountId, bool needed)
{
    // An account that is not registered takes the removing branch even when `needed` is true, so
    // no flag is set for it.
    if (needed && providerTypes_.contains(accountId))
        signInNeeded_.insert(accountId);
    else
        signInNeeded_.remove(accountId);
    co_return;
}

}  // namespace fenro

namespace fenro {

QCoro::Task<> InMemoryMessageStore::applyAndQueue(LocalChange change, PendingOperation operation)
{
    // The edit is made locally before it is queued, so readers see it at once. `operation` is
    // moved from further down, so its ids must be read first.
    co_await setMessageFlags(operation.accountId, operation.target, change.flags);
    if (change.folder)
        co_await setFolder(operation.accountId, operation.target, *change.folder);
    std::vector<PendingOperation> queuedForMessage;
    for (const QueuedOperation& queued : operations_) {
        // Only pending operations on the same message take part in the merge; abandoned ones
        // neither combine with the new change nor stop it.
        if (!queued.abandoned && queued.operation.accountId == operation.accountId
            && queued.operation.target == operation.target)
            queuedForMessage.push_back(queued.operation);
    }
    operationMerge::QueueEdit edit = operationMerge::merge(queuedForMessage, std::move(operation));
    // Matched by id over the whole queue, so operation ids must be unique across accounts.
    std::erase_if(operations_, [&](const QueuedOperation& queued) {
        return std::find(edit.dropped.begin(), edit.dropped.end(), queued.operation.id) != edit.dropped.end();
    });
    // The merge may leave nothing to append, and the queue then only loses what was dropped. A new
    // operation goes to the end, which keeps the queue in the order of the changes.
    if (edit.appended)
        operations_.push_back({std::move(*edit.appended)});
}

std::vector<PendingOperation> InMemoryMessageStore::operationsOf(const QString& accountId, bool abandoned) const
{
    std::vector<PendingOperation> found;
    for (const QueuedOperation& queued : operations_) {
        if (queued.abandoned == abandoned && queued.operation.accountId == accountId)
            found.push_back(queued.operation);
    }
    return found;
}

InMemoryMessageStore::QueuedOperation* InMemoryMessageStore::findOperation(const QString& accountId,
                                                                           const QString& operationId)
{
    const auto found = std::find_if(operations_.begin(), operations_.end(), [&](const QueuedOperation& queued) {
        return queued.operation.accountId == accountId && queued.operation.id == operationId;
    });
    // The pointer leads into the operations_ vector and is void once an operation is added or
    // removed, so callers use it at once and do not keep it.
    return found == operations_.end() ? nullptr : &*found;
}

QCoro::Task<std::vector<PendingOperation>> InMemoryMessageStore::pendingOperations(QString accountId)
{
    co_return operationsOf(accountId, false);
}

QCoro::Task<std::vector<PendingOperation>> InMemoryMessageStore::abandonedOperations(QString accountId)
{
    co_return operationsOf(accountId, true);
}

QCoro::Task<bool> InMemoryMessageStore::hasQueuedChange(QString accountId, QString remoteId)
{
    co_return isQueued(accountId, remoteId);
}

bool InMemoryMessageStore::isQueued(const QString& accountId, const QString& remoteId) const
{
    // Passing false leaves abandoned operations out; applyServerState depends on that to accept
    // server state again after an operation is given up.
    const auto pending = operationsOf(accountId, false);
    return std::any_of(pending.begin(), pending.end(),
                       [&](const PendingOperation& operation) { return operation.target == remoteId; });
}

QCoro::Task<> InMemoryMessageStore::removeOperation(QString accountId, QString operationId)
{
    // Removes the operation whether it is pending or abandoned; an unknown id changes nothing.
    std::erase_if(operations_, [&](const QueuedOperation& queued) {
        return queued.operation.accountId == accountId && queued.operation.id == operationId;
    });
    co_return;
}

QCoro::Task<std::optional<PendingOperation>> InMemoryMessageStore::recordOperationFailure(QString accountId,
                                                                                          QString operationId)
{
    QueuedOperation* queued = findOperation(accountId, operationId);
    // An operation already given up is not counted further, and the caller gets none, as for an
    // unknown id.
    if (!queued || queued->abandoned)
        co_return std::nullopt;
    ++queued->operation.attempts;
    // If the limit were 3, the third failure would set this. The operation then moves from
    // pendingOperations to abandonedOperations but stays in the queue, so retryOperation can
    // revive it. The returned copy carries the new count.
    queued->abandoned = queued->operation.attempts >= maxAttempts;
    co_return PendingOperation(queued->operation);  // a copy: QCoro moves from lvalues
}

QCoro::Task<> InMemoryMessageStore::retryOperation(QString accountId, QString operationId)
{
    QueuedOperation* queued = findOperation(accountId, operationId);
    // A pending operation keeps its count, so asking for a retry does not give it extra attempts.
    if (!queued || !queued->abandoned)
        co_return;
    queued->abandoned = false;
    // Without the reset the count would still be at the limit, and the next failure would abandon
    // the operation again. It keeps its old place in the queue, ahead of changes made later.
    queued->operation.attempts = 0;
}

}  // namespace fenro
