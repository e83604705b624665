/*
 * Runs the mail side of the application: accounts, the message list, actions on messages, drafts,
 * the outbox and snoozes. Most actions write to the local store first, then queue an operation for
 * the provider and drain that account's queue, so the list can change while the provider is
 * unreachable. What the UI sees is one state value, replaced through publish(), and reload()
 * rebuilds its messages from the store. sync() ties the parts together: it wakes snoozes, syncs
 * the accounts in turn, flushes the outbox, reloads and counts arrivals. Other calls may run at
 * any co_await, so loops over accounts walk a copy.
 */
#include "features/mail/controller/mail_controller.h"

#include "core/logging/log.h"
#include "core/logging/error_text.h"

#include "core/notifications/notifications.h"
#include "features/mail/domain/attachment_file_name.h"
#include "features/mail/domain/mail_provider.h"
#include "features/mail/domain/message_order.h"
#include "features/mail/domain/message_store.h"
#include "features/mail/domain/op_executor.h"
#include "features/mail/domain/sync_scheduler.h"
#include "features/mail/domain/sync_service.h"
#include "features/mail/controller/outbox_sender.h"
#include "features/mail/domain/screening_engine.h"

#include <QPointer>
#include <QDir>
#include <QSaveFile>

#include <algorithm>
#include <stdexcept>

namespace fenro {
namespace {

const QString accountKey = QStringLiteral("account");

QCoro::Task<> syncIfAlive(std::weak_ptr<MailController> controller)
{
    // The locked pointer lives in this coroutine's frame, so a sync that has begun keeps the
    // controller alive until it ends. With the controller already gone, the timer's call does
    // nothing.
    if (auto alive = controller.lock())
        co_await alive->sync();
}

QCoro::Task<> flushIfAlive(std::weak_ptr<MailController> controller)
{
    try {
        if (auto alive = controller.lock())
            co_await alive->flushOutbox();
    } catch (...) {
        // Nobody waits for this flush; the next one tries again.
        qCWarning(logOutbox) << "outbox flush failed:" << currentFailureKind();
    }
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed or short
    // write leaves a file already at this path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(("Could not save " + path + ": " + file.errorString()).toStdString());
}

}  // namespace

// The outbox gets callbacks instead of a store and providers, so it looks them up anew when it
// needs them. Its clock is read from services_, which therefore has to be initialized before
// outbox_.
MailController::MailController(Services services)
    : services_(std::move(services)),
      outbox_(std::make_unique<OutboxSender>([this] { return store(); },
                                             [this](QString accountId) { return providerFor(std::move(accountId)); },
                                             services_.clock))
{
    // The queue is shared with executors and may outlive this controller. QPointer turns null when
    // the controller is destroyed, which makes a late call from the listener a no-op.
    QPointer<MailController> self(this);
    services_.pendingQueue->setAbandonedListener([self](const PendingOperation& operation) {
        if (self)
            emit self->operationAbandoned(operation.accountId(), operation.target,
                                          enumName(operationTypeNames, operation.type));
    });
}

MailController::~MailController()
{
    dispose();
}

void MailController::dispose()
{
    if (scheduler_)
        scheduler_->stop();
}

bool MailController::schedulerRunning() const
{
    // A scheduler that exists but has no timer counts as not running, so ensureScheduler() may
    // replace it after dispose().
    return scheduler_ && scheduler_->hasTimer();
}

QCoro::Task<std::shared_ptr<MessageStore>> MailController::store()
{
    return services_.messageStore();
}

QCoro::Task<std::shared_ptr<MailProvider>> MailController::providerFor(QString accountId)
{
    auto store = co_await this->store();
    const std::optional<QString> type = co_await store->providerTypeOf(accountId);
    // An account with no recorded provider type is treated as Gmail.
    co_return services_.mailAccounts()->providerFor(accountId, type.value_or(vocabulary::providerType::gmail));
}

void MailController::publish(MailState::Changes changes)
{
    // The whole state object is replaced, so references into state_ must not be used after this
    // call. Directly connected slots run before publish() returns and may read the new state.
    state_ = state_.copyWith(std::move(changes));
    emit stateChanged(state_);
}

QCoro::Task<> MailController::reload()
{
    auto store = co_await this->store();
    // The limit applies to each account, not to the merged list: with pageCount_ at 2 and three
    // accounts, up to 6 * pageSize messages are loaded. Everything is read again from the start,
    // so pages already shown also pick up changes.
    const int limit = pageSize * pageCount_;
    const auto accounts = state_.accounts;
    std::vector<StoredMessage> messages;
    bool hasMore = false;
    for (const QString& accountId : accounts) {
        const auto page = co_await store->messagesFor(accountId, limit);
        // A full page is taken to mean that more may follow. An account holding exactly `limit`
        // messages sets this too, and the next loadMore() then finds nothing further for it.
        hasMore = hasMore || static_cast<int>(page.size()) >= limit;
        messages.insert(messages.end(), page.begin(), page.end());
    }
    // The accounts were appended one after another, so the merged list needs its own sort.
    messageOrder::newestFirst(messages);
    publish({.messages = std::move(messages), .hasMore = hasMore});
}

void MailController::enqueue(OperationType type, const StoredMessage& message, QVariantMap extraPayload)
{
    // Every queued operation carries its account, because the queue is shared and drain() picks
    // out one account's operations. insert() replaces an "account" entry the caller may have put
    // in the payload.
    extraPayload.insert(accountKey, message.accountId);
    services_.pendingQueue->enqueue(type, std::move(extraPayload), message.remoteId);
}

QCoro::Task<> MailController::drain(QString accountId)
{
    // Failures end here, so callers go on to reload as if the provider had answered. That is what
    // lets an action finish offline with its local change in place.
    try {
        auto provider = co_await providerFor(accountId);
        OpExecutor executor(services_.pendingQueue, provider);
        co_await executor.drain(OpExecutor::forAccount(accountId));
    } catch (...) {
        // The operations stay queued for the account's next drain.
        qCWarning(logQueue) << "queue of account" << accountId << "not drained:" << currentFailureKind();
    }
}

void MailController::publishWithout(const QString& remoteId)
{
    // Works on the published list alone, without reading the store. The caller must already have
    // moved the message there, or the next reload() brings it back.
    std::vector<StoredMessage> remaining;
    std::copy_if(state_.messages.begin(), state_.messages.end(), std::back_inserter(remaining),
                 [&](const StoredMessage& message) { return message.remoteId != remoteId; });
    publish({.messages = std::move(remaining)});
}

void MailController::ensureScheduler()
{
    // Without accounts there is nothing to sync, so the scheduler waits for the first one.
    // Repeated calls keep the running scheduler and its timer.
    if (state_.accounts.empty() || schedulerRunning())
        return;
    // The callback holds a weak pointer, so the scheduler does not keep its own owner alive.
    // weak_from_this() needs the controller to be owned by a shared_ptr; otherwise the pointer is
    // empty and scheduled syncs do nothing.
    scheduler_ = std::make_unique<SyncScheduler>([weak = weak_from_this()] { return syncIfAlive(weak); },
                                                 services_.timers);
    scheduler_->start();
}

// Accounts and the list

QCoro::Task<> MailController::ensureRestored()
{
    if (restored_)
        co_return;
    // Set before the first co_await, so a second call arriving while the store is still opening
    // returns at once and does not load the accounts twice.
    restored_ = true;
    auto store = co_await this->store();
    auto accounts = co_await store->accountIds();
    if (accounts.empty())
        co_return;
    // The accounts must be published before the next two steps, since both reload() and
    // ensureScheduler() read them from state_.
    publish({.accounts = std::move(accounts)});
    co_await reload();
    ensureScheduler();
}

QCoro::Task<> MailController::loadMore()
{
    ++pageCount_;
    co_await reload();
}

QCoro::Task<> MailController::syncAccount(QString accountId)
{
    auto provider = co_await providerFor(accountId);
    auto store = co_await this->store();
    SyncService service(store, provider, ScreeningEngine{});
    co_await service.syncAccount(accountId);
}

QCoro::Task<> MailController::sync()
{
    if (state_.accounts.empty())
        co_return;
    publish({.syncing = true, .newArrivals = 0});
    // Has to come before the snapshot below. Messages woken here are reloaded into the list first,
    // so those within the loaded pages are not counted as new arrivals.
    co_await wakeDueSnoozes();

    QSet<QString> acceptedBefore;
    for (const StoredMessage& message : state_.messages) {
        if (message.screeningState == vocabulary::screening::accepted)
            acceptedBefore.insert(message.key());
    }

    std::optional<QString> firstError;
    const auto accounts = state_.accounts;
    // One account's failure does not stop the others. Only the first error is kept for display: if
    // the second and third of three accounts fail, the message names the second.
    for (const QString& accountId : accounts) {
        std::exception_ptr failure;
        try {
            co_await syncAccount(accountId);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure && !firstError)
            firstError = QStringLiteral("Sync failed for ") + accountId + QStringLiteral(": ") + errorText(failure);
    }

    // The exception is kept and rethrown after the state is published. Without that publish, the
    // list would go on showing a sync in progress.
    std::exception_ptr finishing;
    try {
        // The flush precedes the reload so that the list is read after both the account syncs and
        // the sends have touched the store.
        co_await flushOutbox();
        co_await reload();
    } catch (...) {
        finishing = std::current_exception();
    }
    if (finishing) {
        // The pass is over either way; the caller hears why it ended early.
        publish({.syncing = false, .error = firstError});
        std::rethrow_exception(finishing);
    }

    // Only accepted messages count, compared by key with the snapshot. With a and b accepted
    // before, and a, b, c accepted and d pending after, the result is 1. Counting follows the
    // reload, because state_ holds the old list until then.
    const int arrivals = static_cast<int>(std::count_if(
        state_.messages.begin(), state_.messages.end(), [&](const StoredMessage& message) {
            return message.screeningState == vocabulary::screening::accepted && !acceptedBefore.contains(message.key());
        }));
    publish({.syncing = false, .newArrivals = arrivals, .error = firstError});
    if (arrivals > 0 && services_.showNewMail)
        services_.showNewMail(newMailText(arrivals));
}

QCoro::Task<> MailController::connectImap(ImapConfig config)
{
    // `config` is captured by value because the connector runs inside connectAccount()'s
    // coroutine, which may outlast this call.
    return connectAccount([this, config]() -> QCoro::Task<ConnectedAccount> {
        const std::shared_ptr<MailAccounts> mailAccounts = services_.mailAccounts();
        co_return co_await mailAccounts->connectImap(config);
    });
}

QCoro::Task<> MailController::connectOAuth(QString providerType)
{
    return connectAccount([this, providerType]() -> QCoro::Task<ConnectedAccount> {
        // Thrown inside the connector, so connectAccount() turns it into the state's error text
        // like any other sign-in failure.
        if (!services_.oauthSignIn)
            throw std::runtime_error("No sign-in is available for this kind of account.");
        co_return co_await services_.oauthSignIn(providerType);
    });
}

QCoro::Task<> MailController::connectAccount(std::function<QCoro::Task<ConnectedAccount>()> connector)
{
    // The connector is a by-value parameter, so its captures live in this coroutine's frame while
    // the sign-in is suspended. A reference here could dangle, since callers pass a temporary
    // lambda.
    publish({.syncing = true});
    std::exception_ptr failure;
    try {
        const ConnectedAccount connected = co_await connector();
        auto store = co_await this->store();
        // The type must be stored before the first sync, because providerFor() looks it up there.
        co_await store->registerAccount(connected.accountId, connected.providerType);
        const auto& accounts = state_.accounts;
        // Connecting an account again must not list it twice; it is still registered, announced
        // and synced. There is no co_await between taking the reference and publishing, so
        // `accounts` stays valid throughout.
        if (std::find(accounts.begin(), accounts.end(), connected.accountId) == accounts.end()) {
            auto appended = accounts;
            appended.push_back(connected.accountId);
            publish({.accounts = std::move(appended)});
        }
        if (services_.accountConnected)
            services_.accountConnected(connected);
        ensureScheduler();
        co_await sync();
    } catch (...) {
        // The first sync runs inside the same try, so an error escaping from it is also shown as a
        // failed connection, though the account is already registered and listed. Nothing is
        // rethrown: callers learn of the failure from the state.
        failure = std::current_exception();
    }
    if (failure)
        publish({.syncing = false, .error = QStringLiteral("Could not connect: ") + errorText(failure)});
}

// Actions on one message

QCoro::Task<StoredBody> MailController::openMessage(StoredMessage message)
{
    // The message is marked read before its body is looked up, so it counts as read even if no
    // body can be fetched.
    auto store = co_await this->store();
    const MessageFlagChanges read{.isRead = true};
    co_await store->setMessageFlags(message.accountId, message.remoteId, read);
    enqueue(OperationType::markRead, message);
    co_await drain(message.accountId);

    std::optional<StoredBody> body = co_await store->bodyFor(message.accountId, message.remoteId);
    if (!body) {
        // Reached only when the store has no body. The fetched body and attachments are saved, so
        // later opens are answered from the store.
        std::optional<MailMessage> fetched = co_await fetchOriginal(message);
        if (fetched) {
            co_await store->saveBody(message.accountId, message.remoteId, fetched->plainText, fetched->html);
            co_await store->saveAttachments(message.accountId, message.remoteId, fetched->attachments);
            body = StoredBody{.plainText = fetched->plainText, .html = fetched->html};
        } else {
            // The preview stands in for the body and is not saved, so the next open tries the
            // provider again.
            body = StoredBody{.plainText = message.preview, .html = std::nullopt};
        }
    }
    co_await reload();
    co_return StoredBody(*body);
}

QCoro::Task<> MailController::flagAndReplay(StoredMessage message, MessageFlagChanges changes, OperationType type)
{
    // The order matters: the store is changed first, the operation is queued before the drain that
    // should send it, and the reload comes last to show the new flags. An unreachable provider
    // delays only the replay.
    auto store = co_await this->store();
    co_await store->setMessageFlags(message.accountId, message.remoteId, changes);
    enqueue(type, message);
    co_await drain(message.accountId);
    co_await reload();
}

QCoro::Task<> MailController::setRead(StoredMessage message, bool read)
{
    const MessageFlagChanges changes{.isRead = read};
    return flagAndReplay(std::move(message), changes, read ? OperationType::markRead : OperationType::markUnread);
}

QCoro::Task<> MailController::toggleStar(StoredMessage message)
{
    // Worked out before `message` is moved into the call. An unstarred message gives true, and so
    // the star operation; a starred one gives false and unstar.
    const bool starred = !message.isStarred;
    const MessageFlagChanges changes{.isStarred = starred};
    return flagAndReplay(std::move(message), changes, starred ? OperationType::star : OperationType::unstar);
}

QCoro::Task<> MailController::moveAndReplay(StoredMessage message, QString folder, OperationType type)
{
    // Same order as flagAndReplay(), with a folder in place of flags. The queued type tells the
    // provider what to do; the folder name is used only for the store.
    auto store = co_await this->store();
    co_await store->setFolder(message.accountId, message.remoteId, folder);
    enqueue(type, message);
    co_await drain(message.accountId);
    co_await reload();
}

QCoro::Task<> MailController::archive(StoredMessage message)
{
    return moveAndReplay(std::move(message), vocabulary::folder::archive, OperationType::archive);
}

QCoro::Task<> MailController::deleteMessage(StoredMessage message)
{
    return moveAndReplay(std::move(message), vocabulary::folder::trash, OperationType::deleteMessage);
}

QCoro::Task<> MailController::restore(StoredMessage message, QString fromFolder)
{
    auto store = co_await this->store();
    co_await store->setFolder(message.accountId, message.remoteId, vocabulary::folder::inbox);
    // A move back needs more than the message id, so the payload names both target and source
    // folder. The Message-ID header value is added only when known; enqueue() adds the account.
    QVariantMap payload{{QStringLiteral("mailbox"), vocabulary::folder::inbox}, {QStringLiteral("from"), fromFolder}};
    if (message.rfcMessageId)
        payload.insert(QStringLiteral("rfcMessageId"), *message.rfcMessageId);
    enqueue(OperationType::move, message, std::move(payload));
    co_await drain(message.accountId);
    co_await reload();
}

QCoro::Task<> MailController::reportSpam(StoredMessage message)
{
    auto store = co_await this->store();
    co_await store->setFolder(message.accountId, message.remoteId, vocabulary::folder::trash);
    // Taken out of the list before the drain, so the row disappears without waiting for the
    // provider. No reload is needed afterwards. Locally the message is filed in the trash, while
    // the provider is told it is spam.
    publishWithout(message.remoteId);
    enqueue(OperationType::markSpam, message);
    co_await drain(message.accountId);
}

QCoro::Task<> MailController::markAllRead()
{
    auto store = co_await this->store();
    const MessageFlagChanges read{.isRead = true};
    // Messages already read are skipped to avoid pointless operations. With three unread messages
    // across two accounts, three operations are queued, followed by one drain per account and a
    // single reload.
    for (const StoredMessage& message : state_.inbox()) {
        if (message.isRead)
            continue;
        co_await store->setMessageFlags(message.accountId, message.remoteId, read);
        enqueue(OperationType::markRead, message);
    }
    const auto accounts = state_.accounts;
    for (const QString& accountId : accounts)
        co_await drain(accountId);
    co_await reload();
}

// Screening

QCoro::Task<SenderRule> MailController::decide(StoredMessage message, bool accept, bool wholeDomain)
{
    // One rule covers either the exact address or its whole domain. No operation is queued for the
    // provider: the rule and the message's new screening state go to the local store.
    const SenderRule rule{
        .type = wholeDomain ? RuleType::domain : RuleType::address,
        .normalizedValue = wholeDomain ? ScreeningEngine::domainOf(message.fromAddress)
                                       : ScreeningEngine::normalizeAddress(message.fromAddress),
        .action = accept ? SenderAction::accept : SenderAction::block,
        .priority = 0,
    };
    auto store = co_await this->store();
    co_await store->saveSenderRule(message.accountId, rule);
    const MessageFlagChanges decided{.screeningState = accept ? vocabulary::screening::accepted
                                                              : vocabulary::screening::blocked};
    co_await store->setMessageFlags(message.accountId, message.remoteId, decided);
    co_await reload();
    // Told only after the rule is stored and the list reloaded. The rule is also returned, since
    // undoDecision() needs it to delete the same one.
    if (services_.senderRuleDecided)
        services_.senderRuleDecided(message.accountId, rule);
    co_return SenderRule(rule);
}

QCoro::Task<> MailController::undoDecision(StoredMessage message, SenderRule rule)
{
    auto store = co_await this->store();
    // Deletes the rule and sets this one message back to pending; the states of other messages are
    // not touched here.
    co_await store->deleteSenderRule(message.accountId, rule);
    const MessageFlagChanges pending{.screeningState = vocabulary::screening::pending};
    co_await store->setMessageFlags(message.accountId, message.remoteId, pending);
    co_await reload();
}

// Queries

QCoro::Task<std::vector<StoredMessage>> MailController::fromEveryAccount(AccountQuery query, MessageOrder order)
{
    // The query runs for one account at a time and the results are joined in account order, so
    // `order` must sort the merged list. A query that throws ends the whole call without partial
    // results.
    auto store = co_await this->store();
    const auto accounts = state_.accounts;
    std::vector<StoredMessage> merged;
    for (const QString& accountId : accounts) {
        const auto part = co_await query(*store, accountId);
        merged.insert(merged.end(), part.begin(), part.end());
    }
    order(merged);
    co_return merged;
}

QCoro::Task<std::vector<StoredMessage>> MailController::folderFor(QString folder)
{
    // `folder` is captured by value, as the query is called from a coroutine that may still be
    // running after folderFor() has returned.
    const AccountQuery inFolder = [folder](MessageStore& store, QString accountId) {
        return store.messagesIn(accountId, folder);
    };
    return fromEveryAccount(inFolder, messageOrder::newestFirstByEpoch);
}

QCoro::Task<std::vector<StoredMessage>> MailController::starredFor()
{
    const AccountQuery starred = [](MessageStore& store, QString accountId) { return store.starredMessages(accountId); };
    return fromEveryAccount(starred, messageOrder::newestFirstByEpoch);
}

QCoro::Task<std::vector<StoredMessage>> MailController::search(QString query)
{
    const AccountQuery matching = [query](MessageStore& store, QString accountId) {
        return store.searchMessages(accountId, query);
    };
    return fromEveryAccount(matching, messageOrder::newestFirst);
}

QCoro::Task<std::vector<StoredMessage>> MailController::threadFor(StoredMessage message)
{
    // The result is never empty: a message without a thread id, or whose thread is not in the
    // store, stands as a thread of one. Only the message's own account is searched.
    if (!message.threadId)
        co_return std::vector<StoredMessage>{message};
    auto store = co_await this->store();
    auto thread = co_await store->messagesInThread(message.accountId, *message.threadId);
    if (thread.empty())
        co_return std::vector<StoredMessage>{message};
    co_return thread;
}

QCoro::Task<std::vector<MailAttachment>> MailController::attachmentsFor(StoredMessage message)
{
    auto store = co_await this->store();
    co_return co_await store->attachmentsFor(message.accountId, message.remoteId);
}

QCoro::Task<std::optional<MailMessage>> MailController::fetchOriginal(StoredMessage message)
{
    std::optional<MailMessage> fetched;
    try {
        auto provider = co_await providerFor(message.accountId);
        fetched = co_await provider->fetchMessage(message.remoteId);
    } catch (...) {
        // Offline or refused: the caller works without the original.
        qCInfo(logSync) << "original of" << message.key() << "not fetched:" << currentFailureKind();
    }
    co_return fetched;
}

QCoro::Task<QString> MailController::saveAttachmentToDisk(StoredMessage message, MailAttachment attachment)
{
    auto provider = co_await providerFor(message.accountId);
    // Downloaded before the folder is made, so a failed download leaves nothing on disk. Unlike
    // fetchOriginal(), errors here reach the caller.
    const QByteArray bytes = co_await provider->downloadAttachment(message.remoteId, attachment.id);
    const QString folder = accountAttachmentFolder(services_.attachmentsRoot, message.accountId);
    if (!QDir().mkpath(folder))
        throw std::runtime_error(("Could not create the folder " + folder).toStdString());
    // The file name comes from the mail, so it goes through safeAttachmentName() before it is
    // joined to the folder.
    const QString path = QDir(folder).filePath(safeAttachmentName(attachment.filename));
    writeFile(path, bytes);
    co_return path;
}

// Drafts, sending and the outbox

QCoro::Task<> MailController::saveEditorDraft(LocalDraft draft)
{
    auto store = co_await this->store();
    co_await store->saveDraft(std::move(draft));
}

QCoro::Task<> MailController::deleteEditorDraft(QString accountId, QString draftId)
{
    auto store = co_await this->store();
    co_await store->deleteDraft(accountId, draftId);
}

QCoro::Task<std::vector<LocalDraft>> MailController::allDrafts()
{
    auto store = co_await this->store();
    const auto accounts = state_.accounts;
    std::vector<LocalDraft> drafts;
    for (const QString& accountId : accounts) {
        const auto part = co_await store->draftsFor(accountId);
        drafts.insert(drafts.end(), part.begin(), part.end());
    }
    // Stable, so drafts changed at the same moment keep their account order. Times 10 and 30 from
    // one account and 30 and 20 from the next give 30, 30, 20, 10, the first account's 30 leading.
    std::stable_sort(drafts.begin(), drafts.end(),
                     [](const LocalDraft& a, const LocalDraft& b) { return a.updatedAt > b.updatedAt; });
    co_return drafts;
}

QCoro::Task<bool> MailController::sendEditor(LocalDraft draft)
{
    return outbox_->sendNow(std::move(draft));
}

QCoro::Task<> MailController::sendLater(LocalDraft draft)
{
    // The draft must be in the outbox before its timer starts, so that the delayed flush can find
    // it.
    co_await outbox_->queueWithUndo(std::move(draft));
    // Timers are owned here and must survive until they fire. Spent ones are dropped on the next
    // send, which keeps the list from growing.
    std::erase_if(flushTimers_, [](const std::unique_ptr<Timer>& timer) { return !timer->isActive(); });
    flushTimers_.push_back(
        services_.timers->singleShot(outboxFlushDelay, [weak = weak_from_this()] { flushIfAlive(weak); }));
}

QCoro::Task<> MailController::cancelSend(QString accountId, QString draftId)
{
    return outbox_->cancel(std::move(accountId), std::move(draftId));
}

QCoro::Task<> MailController::flushOutbox()
{
    return outbox_->flush(state_.accounts);
}

// Snooze

QCoro::Task<> MailController::snooze(StoredMessage message, QDateTime until)
{
    auto store = co_await this->store();
    // Snoozing is local: no operation is queued, so the provider still has the message where it
    // was. The row is removed from the published list without a reload.
    co_await store->setFolder(message.accountId, message.remoteId, vocabulary::folder::snoozed);
    co_await store->setSnooze(message.accountId, message.remoteId, until);
    publishWithout(message.remoteId);
}

QCoro::Task<> MailController::unsnooze(StoredMessage message)
{
    auto store = co_await this->store();
    co_await store->setFolder(message.accountId, message.remoteId, vocabulary::folder::inbox);
    co_await store->clearSnooze(message.accountId, message.remoteId);
    co_await reload();
}

QCoro::Task<> MailController::wakeDueSnoozes()
{
    auto store = co_await this->store();
    const auto accounts = state_.accounts;
    bool woke = false;
    for (const QString& accountId : accounts) {
        // sync() is what calls this, so a snooze ends at the first sync after its time, not at the
        // exact moment.
        const auto due = co_await store->dueSnoozes(accountId, services_.clock->now());
        for (const QString& remoteId : due) {
            // The folder changes before the snooze is cleared. If the move throws, the snooze
            // record remains and a later pass can find the message again.
            co_await store->setFolder(accountId, remoteId, vocabulary::folder::inbox);
            co_await store->clearSnooze(accountId, remoteId);
            woke = true;
        }
    }
    if (woke)
        co_await reload();
}

}  // namespace fenro
