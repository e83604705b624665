/*
 * Runs the mail controller: it restores the accounts, publishes the message list, runs the
 * synchronisation passes and forwards the other requests to collaborators that share one store.
 * What the screens see goes through publish, which replaces state_ and then emits stateChanged.
 * The scheduler, the server push and the older-mail timer all end in sync, which lets one pass run
 * at a time and makes later callers wait for the pass after it. A pass wakes snoozed mail,
 * synchronises account after account, flushes the outbox, reads the list again and then reports
 * arrivals. Code that suspends copies what it needs from state_ first, because another coroutine
 * may publish in the meantime.
 */
#include "mail/controller/mail_controller.h"

#include "core/async/async_once.h"
#include "core/logging/error_text.h"
#include "core/logging/log.h"
#include "core/notifications/notifications.h"
#include "mail/controller/editor_drafts.h"
#include "mail/controller/inbox_push.h"
#include "mail/controller/list_updates.h"
#include "store/queries/mail_queries.h"
#include "mail/controller/message_actions.h"
#include "mail/controller/message_content.h"
#include "mail/controller/operation_replay.h"
#include "mail/controller/outbox_sender.h"
#include "mail/controller/provider_cache.h"
#include "mail/controller/screening_decisions.h"
#include "mail/controller/snoozes.h"
#include "mail/provider/mail_provider.h"
#include "mail/provider/provider_errors.h"
#include "store/records/message_order.h"
#include "store/contracts/message_store.h"
#include "mail/screening/screening_engine.h"
#include "mail/sync/sync_scheduler.h"
#include "mail/sync/sync_service.h"

#include <QCoro/QCoroFuture>
#include <QSet>
#include <QPointer>

#include <algorithm>
#include <stdexcept>

namespace fenro {
namespace {

// The weak reference is passed by value, so it lives in the coroutine's own frame after the timer
// callback has returned. Once locked, `alive` keeps the controller in existence until the pass is
// over, even if its owner lets go of it halfway.
QCoro::Task<> syncIfAlive(std::weak_ptr<MailController> controller)
{
    if (auto alive = controller.lock())
        co_await alive->sync();
}

// The timer callback drops the task, so an exception that left this coroutine would reach nobody.
// It ends here instead, and the log gets the kind of failure.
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

}  // namespace

// The collaborators receive functions, not the store or a provider, so constructing the controller
// opens nothing: the store is asked for when a collaborator first needs it. The functions capture
// `this`, which ties their use to the controller's lifetime.
MailController::MailController(Services services)
    : services_(std::move(services)), store_(std::make_unique<AsyncOnce<MessageStore>>(services_.messageStore))
{
    // Each collaborator sees the one store as the role it uses.
    const StoreSource<MessageStore> store = [this] { return this->store(); };
    const StoreSource<MailboxStore> mailbox = [this] { return storeRole<MailboxStore>(this->store()); };
    const StoreSource<DraftStore> drafts = [this] { return storeRole<DraftStore>(this->store()); };
    const StoreSource<AccountStore> accounts = [this] { return storeRole<AccountStore>(this->store()); };
    providers_ = std::make_unique<ProviderCache>(accounts, services_.mailAccounts);
    const ProviderSource providers = [this](QString accountId) {
        return providers_->providerFor(std::move(accountId));
    };
    const StoreSource<OperationQueueStore> queue = [this] { return storeRole<OperationQueueStore>(this->store()); };
    // weak_from_this is still empty inside a constructor, because the shared_ptr takes ownership
    // after it returns. A QPointer works here: it turns null when the QObject is destroyed. The
    // check matters as the replay is held by shared_ptr and another holder could keep it longer
    // than the controller.
    QPointer<MailController> self(this);
    replay_ = std::make_shared<OperationReplay>(queue, providers, [self](const PendingOperation& operation) {
        if (self)
            emit self->operationAbandoned(operation.accountId, operation.target,
                                          enumName(operationTypeNames, operation.type), operation.id);
    });
    // Takes its own reference to replay_, so the replay has to be created before this line.
    actions_ = std::make_unique<MessageActions>(mailbox, replay_, listUpdates());
    content_ = std::make_unique<MessageContent>(mailbox, providers, services_.attachmentsRoot);
    screening_ = std::make_unique<ScreeningDecisions>(store, listUpdates(), services_.senderRuleDecided);
    queries_ = std::make_unique<MailQueries>(mailbox);
    drafts_ = std::make_unique<EditorDrafts>(drafts);
    outbox_ = std::make_unique<OutboxSender>(store, providers, services_.clock);
    snoozes_ = std::make_unique<Snoozes>(store, services_.clock, listUpdates());
    const StoreSource<MailingListStore> lists = [this] { return storeRole<MailingListStore>(this->store()); };
    lists_ = std::make_unique<MailingLists>(lists, providers, services_.clock);
    invitations_ = std::make_unique<Invitations>(mailbox, providers, services_.clock);
}

MailController::~MailController()
{
    dispose();
}

// Can be called more than once, and the destructor calls it again: resetting an empty pointer does
// nothing. The scheduler is stopped but its object stays, which is why schedulerRunning asks for
// the timer as well as the pointer. The timers of queued sends are not touched.
void MailController::dispose()
{
    olderMailTimer_.reset();
    push_.reset();
    if (scheduler_)
        scheduler_->stop();
}

bool MailController::schedulerRunning() const
{
    return scheduler_ && scheduler_->hasTimer();
}

QCoro::Task<std::shared_ptr<MessageStore>> MailController::store()
{
    return store_->get();
}

// `reload` hands back a task the collaborator can await, while `hide` has published by the time it
// returns. Both capture a plain `this`.
ListUpdates MailController::listUpdates()
{
    return ListUpdates{
        .reload = [this] { return reload(); },
        .hide = [this](QString accountId, QString remoteId) { publishWithout(accountId, remoteId); },
    };
}

void MailController::publish(MailState::Changes changes)
{
    // The new state is in place before the signal goes out, so a slot that calls state() reads the
    // same values it was sent. References and pointers into the old state_ must not be used after
    // this call.
    state_ = state_.copyWith(std::move(changes));
    emit stateChanged(state_);
}

// Reads the list again to the depth the user has reached. After one loadMore pageCount_ is 2, so
// up to 100 messages are read per account, and two accounts can give a list of 200.
QCoro::Task<> MailController::reload()
{
    auto store = co_await this->store();
    const int limit = pageSize * pageCount_;
    // A copy, since the loop suspends and an account registered meanwhile replaces state_.
    const auto accounts = state_.accounts;
    std::vector<StoredMessage> messages;
    std::vector<MailboxCounts> counts;
    bool hasMore = false;
    for (const QString& accountId : accounts) {
        const auto page = co_await store->messagesFor(accountId, limit);
        // A full page means that more may follow. An account with exactly 50 messages sets the
        // flag too; the next loadMore then gets an empty page from it.
        hasMore = hasMore || static_cast<int>(page.size()) >= limit;
        messages.insert(messages.end(), page.begin(), page.end());
        counts.push_back(co_await store->countsFor(accountId));
    }
    messageOrder::newestFirst(messages);
    publish({.messages = std::move(messages), .hasMore = hasMore, .counts = std::move(counts)});
}

void MailController::publishWithout(const QString& accountId, const QString& remoteId)
{
    // The counts follow at once too: the message leaves the inbox.
    std::vector<MailboxCounts> counts = state_.counts;
    // The message is looked up in the published list because its screening state and read flag
    // decide which counts go down. If it is not listed, the counts stay as they are.
    const auto listed = std::find_if(state_.messages.begin(), state_.messages.end(), [&](const StoredMessage& m) {
        return m.accountId == accountId && m.remoteId == remoteId;
    });
    for (MailboxCounts& account : counts) {
        if (listed != state_.messages.end() && account.accountId == accountId)
            account.remove(vocabulary::folder::inbox, listed->screeningState, !listed->isRead);
    }
    publish({.messages = state_.messages.without(accountId, remoteId), .counts = std::move(counts)});
}

void MailController::ensureScheduler()
{
    // Does nothing without accounts or while a scheduler runs, so both restoring and connecting
    // may call it. A scheduler that dispose stopped is replaced by a new one.
    if (state_.accounts.empty() || schedulerRunning())
        return;
    scheduler_ =
        std::make_unique<SyncScheduler>([weak = weak_from_this()] { return syncIfAlive(weak); }, services_.timers);
    scheduler_->start();
}

// Accounts and the list

QCoro::Task<> MailController::ensureRestored()
{
    if (restored_)
        co_return;
    // Set before the first suspension, so that a second call made while the store is being read
    // does not restore twice. That second call returns at once and does not wait for the first.
    restored_ = true;
    auto store = co_await this->store();
    auto accounts = co_await store->accountIds();
    if (accounts.empty())
        co_return;
    // The accounts come first: reload, ensureScheduler and startPush all take them from state_ and
    // would find none.
    publish({.accounts = std::move(accounts)});
    co_await reload();
    ensureScheduler();
    if (services_.pushNewMail)
        startPush();
    co_await replay_->announceAbandoned(state_.accounts);
}

// Adds one page per account behind those shown. With pageCount_ at 1 it asks for up to 50 messages
// from position 50 on, and leaves pageCount_ at 2 so that a later reload covers both pages. If
// three new messages have pushed three listed ones into that page, those three are skipped and up
// to 47 are added.
QCoro::Task<> MailController::loadMore()
{
    auto store = co_await this->store();
    const int shown = pageSize * pageCount_;
    ++pageCount_;
    std::vector<StoredMessage> messages = state_.messages.all();
    QSet<QString> listed;
    for (const StoredMessage& message : messages)
        listed.insert(message.key());
    bool hasMore = false;
    for (const QString& accountId : state_.accounts) {
        const auto page = co_await store->inboxPage(accountId, shown, pageSize);
        hasMore = hasMore || static_cast<int>(page.size()) >= pageSize;
        // Mail that arrived since shifts the pages: what is listed already stays once.
        for (const StoredMessage& message : page) {
            if (!listed.contains(message.key()))
                messages.push_back(message);
        }
    }
    messageOrder::newestFirst(messages);
    publish({.messages = std::move(messages), .hasMore = hasMore});
}

// Sorts the outcome by exception type, for which the stored exception has to be thrown again. No
// failure gives refused = false, SignInRefused gives true, and anything else, such as a lost
// connection, returns without touching the mark.
QCoro::Task<> MailController::noteSignIn(QString accountId, std::exception_ptr failure)
{
    bool refused = false;
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const SignInRefused&) {
        refused = true;
    } catch (...) {
        co_return;
    }
    try {
        auto store = co_await this->store();
        // Writes to the store just when the mark changes, which spares a write in the usual pass
        // where nothing did.
        if (co_await store->signInNeeded(accountId) != refused)
            co_await store->setSignInNeeded(accountId, refused);
        if (refused)
            qCWarning(logSync) << "an account's sign-in was refused; it waits to be signed in again";
    } catch (...) {
        // The failure is logged and goes no further. runPass awaits this method outside its try
        // block, so an exception from here would end the pass before the remaining accounts had
        // their turn.
        qCWarning(logSync) << "the account's sign-in state could not be kept:" << currentFailureKind();
    }
}

// If the drain raises, the account is not read in this pass, and runPass records the failure for
// this account.
QCoro::Task<SyncPassOutcome> MailController::syncAccount(QString accountId)
{
    // The server takes the user's queued changes before it is read, so that
    // the pass does not bring back what the user changed.
    co_await replay_->drain(accountId);
    auto provider = co_await providers_->providerFor(accountId);
    auto store = co_await this->store();
    SyncService service(store, provider, ScreeningEngine{});
    // Awaited here and not returned as a task: `service` is a local of this coroutine and has to
    // live until its work is done.
    co_return co_await service.syncAccount(accountId);
}

// Creates the push once and then names every account to it, so after a new connection `watch` is
// called again for accounts that are already watched.
void MailController::startPush()
{
    if (!push_) {
        const ProviderSource providers = [this](QString accountId) { return providers_->providerFor(accountId); };
        push_ = std::make_unique<InboxPush>(providers, services_.timers,
                                            [weak = weak_from_this()] { return syncIfAlive(weak); });
    }
    for (const QString& accountId : state_.accounts)
        push_->watch(accountId);
}

// Keeps the download of older mail going pass by pass: the timer calls sync, and runPass comes
// back here with what is left. When nothing is left the timer is dropped and the chain ends.
void MailController::continueOlderMail(const std::optional<SyncProgress>& olderMail)
{
    if (!olderMail) {
        olderMailTimer_.reset();
        return;
    }
    // Replaces an earlier timer, so at most one such pass is pending. The task is discarded on
    // purpose: a QCoro task starts when it is called and runs on without its handle.
    olderMailTimer_ = services_.timers->singleShot(olderMailPause, [weak = weak_from_this()] { syncIfAlive(weak); });
}

QCoro::Task<> MailController::sync()
{
    if (state_.accounts.empty())
        co_return;
    // A caller that arrives here learns that its pass has ended, not whether it failed; failures
    // go to the caller that runs the loop below.
    if (passRunning_) {
        // The running pass may have read the servers before this reason to
        // look again arrived: wait for the pass after it.
        passAskedAgain_ = true;
        auto ended = std::make_shared<QPromise<void>>();
        ended->start();
        const QFuture<void> awaited = ended->future();
        // While pass 3 runs, passesBegun_ is 3 and everyone who asks waits for pass 4. The end of
        // pass 3 does not release them; the end of pass 4 releases them all together.
        passWaiters_.push_back({.pass = passesBegun_ + 1, .ended = std::move(ended)});
        co_await awaited;
        co_return;
    }
    // Nothing suspends between the test of this flag and this line, so two callers on the same
    // thread cannot both start the loop.
    passRunning_ = true;
    std::exception_ptr firstFailure;
    do {
        // Cleared before the pass begins. Clearing it afterwards would lose a request made during
        // the pass, and its waiter would have no pass to wait for.
        passAskedAgain_ = false;
        ++passesBegun_;
        try {
            co_await runPass();
        } catch (...) {
            // A failed pass does not stop the one that others are waiting for. The first failure
            // is kept and raised after the loop, even if the next pass succeeds.
            firstFailure = firstFailure ? firstFailure : std::current_exception();
        }
        // Counted before the release, which compares the waiters' pass numbers with it.
        ++passesEnded_;
        releasePassWaiters();
    } while (passAskedAgain_);
    passRunning_ = false;
    if (firstFailure)
        std::rethrow_exception(firstFailure);
}

void MailController::releasePassWaiters()
{
    // Moves those still waiting to the front and those whose pass has ended to the back. With
    // passesEnded_ at 4 and waiters for passes 4, 4 and 5, the one for 5 stays and the other two
    // are let go. Their order among themselves has no meaning.
    const auto waiting = std::partition(passWaiters_.begin(), passWaiters_.end(),
                                        [this](const PassWaiter& waiter) { return waiter.pass > passesEnded_; });
    for (auto waiter = waiting; waiter != passWaiters_.end(); ++waiter)
        waiter->ended->finish();
    passWaiters_.erase(waiting, passWaiters_.end());
}

QCoro::Task<> MailController::runPass()
{
    // The arrivals go back to zero, so the count of the last pass is not taken for news of this
    // one.
    publish({.syncing = true, .newArrivals = 0});
    // The first problem of the pass is the one published. Neither a failed snooze nor a failed
    // account keeps the remaining accounts from being synchronised.
    std::optional<QString> firstError;
    try {
        co_await wakeDueSnoozes();
    } catch (...) {
        firstError = QStringLiteral("Snoozed messages could not be woken: ") + errorText(std::current_exception());
    }

    // Remembers which listed messages were accepted before the servers are read; what is accepted
    // afterwards and missing here counts as arrived. That includes a message listed earlier in
    // another screening state and accepted during the pass. Taken after the snoozes, so a woken
    // message already back in the list is not announced as new.
    QSet<QString> acceptedBefore;
    for (const StoredMessage& message : state_.messages) {
        if (message.screeningState == vocabulary::screening::accepted)
            acceptedBefore.insert(message.key());
    }

    std::optional<SyncProgress> olderMail;
    // An account connected during the pass is not in this copy. connectAccount calls sync itself,
    // which asks for one more pass, and that one includes it.
    const auto accounts = state_.accounts;
    for (const QString& accountId : accounts) {
        std::exception_ptr failure;
        try {
            const SyncPassOutcome outcome = co_await syncAccount(accountId);
            if (outcome.hasMore) {
                const SyncProgress progress = outcome.progress.value_or(SyncProgress{});
                // Adds up the accounts that have older mail left: 200 of 1000 and 50 of 300 are
                // shown as 250 of 1300. An account that reports more mail without any progress
                // still sets olderMail, so the next pass is scheduled.
                olderMail = SyncProgress{.stored = olderMail.value_or(SyncProgress{}).stored + progress.stored,
                                         .total = olderMail.value_or(SyncProgress{}).total + progress.total};
            }
        } catch (...) {
            // The exception is kept for later because C++ does not allow co_await inside a catch
            // handler, and noteSignIn has to be awaited.
            failure = std::current_exception();
        }
        // Runs after a success as well: an empty failure is what clears the mark of a refused
        // sign-in.
        co_await noteSignIn(accountId, failure);
        if (failure && !firstError)
            firstError = QStringLiteral("Sync failed for ") + accountId + QStringLiteral(": ") + errorText(failure);
    }

    std::exception_ptr finishing;
    try {
        co_await flushOutbox();
        co_await reload();
    } catch (...) {
        finishing = std::current_exception();
    }
    // Comes before the failure is raised, so that trouble with the outbox or the list does not
    // halt the download of older mail.
    continueOlderMail(olderMail);
    if (finishing) {
        // The pass is over either way; the caller hears why it ended early.
        publish({.syncing = false, .error = firstError, .olderMail = olderMail});
        std::rethrow_exception(finishing);
    }

    // Pointers into state_.messages, valid as long as nothing is published or awaited. The account
    // and message ids are therefore copied into `newest` before the publish below replaces the
    // state.
    std::vector<const StoredMessage*> arrived;
    for (const StoredMessage& message : state_.messages) {
        if (message.screeningState == vocabulary::screening::accepted && !acceptedBefore.contains(message.key()))
            arrived.push_back(&message);
    }
    const int arrivals = static_cast<int>(arrived.size());
    std::optional<NotifiedMessage> newest;
    if (!arrived.empty()) {
        // A message without a date counts as an invalid QDateTime, which Qt orders before every
        // valid one. It is chosen just when no arrived message has a date.
        const StoredMessage* latest = *std::max_element(arrived.begin(), arrived.end(), [](auto* a, auto* b) {
            return a->sentAt.value_or(QDateTime()) < b->sentAt.value_or(QDateTime());
        });
        newest = NotifiedMessage{latest->accountId, latest->remoteId};
    }
    publish({.syncing = false, .newArrivals = arrivals, .error = firstError, .olderMail = olderMail});
    if (arrivals > 0 && services_.showNewMail)
        services_.showNewMail({.text = newMailText(arrivals), .newest = newest, .single = arrivals == 1});
}

QCoro::Task<> MailController::connectImap(ImapConfig config)
{
    // The lambda takes its own copy of the settings, because the connector may suspend long after
    // this method has returned.
    return connectAccount([this, config]() -> QCoro::Task<ConnectedAccount> {
        const std::shared_ptr<MailAccounts> mailAccounts = services_.mailAccounts();
        co_return co_await mailAccounts->connectImap(config);
    });
}

QCoro::Task<> MailController::connectOAuth(QString providerType)
{
    return connectAccount([this, providerType]() -> QCoro::Task<ConnectedAccount> {
        // Raised inside the connector, so the person reads it as a published "Could not connect"
        // error like any other failure to connect.
        if (!services_.oauthSignIn)
            throw std::runtime_error("No sign-in is available for this kind of account.");
        co_return co_await services_.oauthSignIn(providerType);
    });
}

// Does not raise: the awaiting caller sees a normal end, and the failure is found in the published
// state. `connector` is a parameter of this coroutine and so lives in its frame; a lambda
// coroutine reads its captures from the lambda object, which must exist until the connector has
// finished.
QCoro::Task<> MailController::connectAccount(std::function<QCoro::Task<ConnectedAccount>()> connector)
{
    publish({.syncing = true});
    std::exception_ptr failure;
    try {
        const ConnectedAccount connected = co_await connector();
        // Registration puts the account into state_.accounts, where ensureScheduler and sync look
        // for it. With the first account, both would return without doing anything if they ran
        // earlier.
        co_await registerConnected(connected);
        ensureScheduler();
        co_await sync();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        publish({.syncing = false, .error = QStringLiteral("Could not connect: ") + errorText(failure)});
}

QCoro::Task<> MailController::registerConnected(ConnectedAccount connected)
{
    auto store = co_await this->store();
    co_await store->registerAccount(connected.accountId, connected.providerType);
    co_await store->markConnected(connected.accountId, services_.clock->now());
    // An account connected again may have new settings or another provider type.
    providers_->forget(connected.accountId);
    const auto& accounts = state_.accounts;
    // An account that is connected again keeps its place in the list and is not added twice.
    if (std::find(accounts.begin(), accounts.end(), connected.accountId) == accounts.end()) {
        auto appended = accounts;
        appended.push_back(connected.accountId);
        publish({.accounts = std::move(appended)});
    }
    // Also true when push was started by a direct call to startPush while the setting is off, so a
    // later account joins the watch.
    if (push_ || services_.pushNewMail)
        startPush();
    if (services_.accountConnected)
        services_.accountConnected(connected);
}

// Actions on one message

QCoro::Task<StoredBody> MailController::openMessage(StoredMessage message)
{
    // The list is read again last, so that it shows what marking and loading the body left in the
    // store.
    co_await actions_->markOpened(message);
    const StoredBody body = co_await content_->bodyOf(message);
    co_await reload();
    co_return StoredBody(body);
}

QCoro::Task<> MailController::setRead(StoredMessage message, bool read)
{
    // Like the other one-line forwards, this is not a coroutine: it hands on the collaborator's
    // task, and a failure reaches whoever awaits it.
    return actions_->setRead(std::move(message), read);
}

QCoro::Task<> MailController::toggleStar(StoredMessage message)
{
    return actions_->toggleStar(std::move(message));
}

QCoro::Task<> MailController::archive(StoredMessage message)
{
    return actions_->archive(std::move(message));
}

QCoro::Task<> MailController::deleteMessage(StoredMessage message)
{
    return actions_->deleteMessage(std::move(message));
}

QCoro::Task<> MailController::restore(StoredMessage message, QString fromFolder)
{
    return actions_->restore(std::move(message), std::move(fromFolder));
}

QCoro::Task<> MailController::reportSpam(StoredMessage message)
{
    return actions_->reportSpam(std::move(message));
}

QCoro::Task<> MailController::markAllRead()
{
    // The unread mail is asked of the queries and not collected from state_.messages, which holds
    // just the pages loaded so far.
    auto unread = co_await queries_->unreadInbox(state_.accounts);
    co_await actions_->markAllRead(std::move(unread), state_.accounts);
}

// Expands each row into the inbox messages of its conversation. Give one row per conversation:
// duplicates are not removed, so two rows of the same one would bring its messages twice.
QCoro::Task<std::vector<StoredMessage>> MailController::inboxConversations(std::vector<StoredMessage> rows)
{
    std::vector<StoredMessage> members;
    for (StoredMessage& row : rows) {
        const auto conversation = co_await queries_->conversationIn(std::move(row), vocabulary::folder::inbox);
        members.insert(members.end(), conversation.begin(), conversation.end());
    }
    co_return members;
}

QCoro::Task<std::vector<StoredMessage>> MailController::archiveConversations(std::vector<StoredMessage> rows)
{
    auto members = co_await inboxConversations(std::move(rows));
    // Passed without a move, unlike in setConversationsStarred, because the same messages are
    // returned to the caller.
    co_await actions_->archiveAll(members);
    co_return members;
}

QCoro::Task<std::vector<StoredMessage>> MailController::deleteConversations(std::vector<StoredMessage> rows)
{
    auto members = co_await inboxConversations(std::move(rows));
    co_await actions_->deleteAll(members);
    co_return members;
}

QCoro::Task<> MailController::setConversationsStarred(std::vector<StoredMessage> rows, bool starred)
{
    auto members = co_await inboxConversations(std::move(rows));
    co_await actions_->setStarredAll(std::move(members), starred);
}

QCoro::Task<> MailController::setConversationsRead(std::vector<StoredMessage> rows, bool read)
{
    std::vector<StoredMessage> members;
    for (StoredMessage& row : rows) {
        // Uses the whole thread and not inboxConversations, as the read state is to change in
        // other folders too. The messages of all rows are gathered first and go out in one
        // setReadAll call.
        const auto thread = co_await queries_->threadFor(std::move(row));
        for (const FoundMessage& found : thread)
            members.push_back(found.message);
    }
    co_await actions_->setReadAll(std::move(members), read);
}

QCoro::Task<> MailController::setReadAll(std::vector<StoredMessage> messages, bool read)
{
    return actions_->setReadAll(std::move(messages), read);
}

QCoro::Task<> MailController::restoreAll(std::vector<StoredMessage> messages, QString fromFolder)
{
    return actions_->restoreAll(std::move(messages), std::move(fromFolder));
}

// Screening

QCoro::Task<SenderRule> MailController::decide(StoredMessage message, bool accept, bool wholeDomain)
{
    return screening_->decide(std::move(message), accept, wholeDomain);
}

QCoro::Task<> MailController::undoDecision(StoredMessage message, SenderRule rule)
{
    return screening_->undo(std::move(message), std::move(rule));
}

// Queries

QCoro::Task<std::vector<StoredMessage>> MailController::folderFor(QString folder)
{
    return queries_->folderFor(state_.accounts, std::move(folder));
}

QCoro::Task<std::vector<StoredMessage>> MailController::starredFor()
{
    return queries_->starredFor(state_.accounts);
}

QCoro::Task<std::vector<FoundMessage>> MailController::search(MessageQuery query, int limit)
{
    return queries_->search(state_.accounts, std::move(query), limit);
}

QCoro::Task<std::optional<StoredMessage>> MailController::findMessage(QString accountId, QString remoteId)
{
    return queries_->findMessage(std::move(accountId), std::move(remoteId));
}

QCoro::Task<std::vector<FoundMessage>> MailController::threadFor(StoredMessage message)
{
    return queries_->threadFor(std::move(message));
}

QCoro::Task<std::vector<MailAttachment>> MailController::attachmentsFor(StoredMessage message)
{
    return queries_->attachmentsFor(std::move(message));
}

QCoro::Task<std::optional<StoredBody>> MailController::storedBodyOf(StoredMessage message)
{
    return queries_->storedBodyOf(std::move(message));
}

QCoro::Task<std::optional<MailMessage>> MailController::fetchOriginal(StoredMessage message)
{
    return content_->fetchOriginal(std::move(message));
}

QCoro::Task<QString> MailController::saveAttachmentToDisk(StoredMessage message, MailAttachment attachment)
{
    return content_->saveAttachmentToDisk(std::move(message), std::move(attachment));
}

// Drafts, sending and the outbox

QCoro::Task<> MailController::saveEditorDraft(LocalDraft draft)
{
    co_await drafts_->save(std::move(draft));
    // Reached after the save has gone through; if it raises, no signal is sent.
    emit draftsChanged();
}

QCoro::Task<> MailController::deleteEditorDraft(QString accountId, QString draftId)
{
    co_await drafts_->remove(std::move(accountId), std::move(draftId));
    emit draftsChanged();
}

QCoro::Task<std::vector<LocalDraft>> MailController::allDrafts()
{
    return drafts_->all(state_.accounts);
}

QCoro::Task<bool> MailController::sendEditor(LocalDraft draft)
{
    const bool sent = co_await outbox_->sendNow(std::move(draft));
    // Sent for either result, so the views of drafts are read again whether or not the message
    // went out.
    emit draftsChanged();
    co_return sent;
}

// The draft is queued before its timer is armed, so the flush finds it in the outbox. Each queued
// message has a timer of its own: sends at 0 and 4 seconds are flushed at 10.25 and 14.25 seconds,
// and the second does not delay the first.
QCoro::Task<> MailController::sendLater(LocalDraft draft)
{
    co_await outbox_->queueWithUndo(std::move(draft));
    emit draftsChanged();
    // Drops the timers that have fired; without this the vector would grow with every message
    // sent.
    std::erase_if(flushTimers_, [](const std::unique_ptr<Timer>& timer) { return !timer->isActive(); });
    flushTimers_.push_back(
        services_.timers->singleShot(outboxFlushDelay, [weak = weak_from_this()] { flushIfAlive(weak); }));
}

QCoro::Task<bool> MailController::cancelSend(QString accountId, QString draftId)
{
    const bool stopped = co_await outbox_->cancel(std::move(accountId), std::move(draftId));
    emit draftsChanged();
    co_return stopped;
}

QCoro::Task<> MailController::flushOutbox()
{
    co_await outbox_->flush(state_.accounts);
    emit draftsChanged();
}

// Server changes given up after repeated failures

QCoro::Task<> MailController::retryOperation(QString accountId, QString operationId)
{
    co_await replay_->retry(std::move(accountId), std::move(operationId));
    // Shows what the retry left in the store. Discarding an operation does not read the list
    // again.
    co_await reload();
}

QCoro::Task<> MailController::discardOperation(QString accountId, QString operationId)
{
    return replay_->discard(std::move(accountId), std::move(operationId));
}

// Snooze

QCoro::Task<> MailController::snooze(StoredMessage message, QDateTime until)
{
    return snoozes_->snooze(std::move(message), std::move(until));
}

QCoro::Task<> MailController::unsnooze(StoredMessage message)
{
    return snoozes_->unsnooze(std::move(message));
}

// The first step of every pass, which wakes what has fallen due since the one before.
QCoro::Task<> MailController::wakeDueSnoozes()
{
    return snoozes_->wakeDue(state_.accounts);
}

// What the writing assistance made of mail

QCoro::Task<std::optional<QString>> MailController::aiResultFor(QString feature, QString subject)
{
    // The two methods here use the store directly, without a collaborator. The local shared_ptr
    // holds it until the query has finished.
    auto store = co_await this->store();
    co_return co_await store->aiResultFor(std::move(feature), std::move(subject));
}

QCoro::Task<> MailController::saveAiResult(QString feature, QString subject, QString text, QString billingSource)
{
    auto store = co_await this->store();
    co_await store->saveAiResult(std::move(feature), std::move(subject), std::move(text), std::move(billingSource));
}

// Mailing lists

QCoro::Task<std::optional<ListMembership>> MailController::mailingListFor(StoredMessage message)
{
    return lists_->membershipOf(std::move(message));
}

QCoro::Task<UnsubscribeResult> MailController::unsubscribe(StoredMessage message)
{
    return lists_->unsubscribe(std::move(message));
}

QCoro::Task<> MailController::noteListLeftByPage(StoredMessage message)
{
    return lists_->noteLeftByPage(std::move(message));
}

// Meeting invitations

QCoro::Task<std::optional<ReceivedInvitation>> MailController::invitationFor(StoredMessage message)
{
    return invitations_->invitationIn(std::move(message));
}

// The outcome travels in the task alone: the controller publishes nothing and emits no signal for
// an answer, so the caller has to await it to learn of a failure.
QCoro::Task<> MailController::answerInvitation(StoredMessage message, Participation answer,
                                               std::optional<QString> comment)
{
    return invitations_->answer(std::move(message), answer, std::move(comment));
}

}  // namespace fenro
