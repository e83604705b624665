/*
 * Turns the mail state, the search text and the reader's selection into the list, texts and flags
 * that QML binds to, and turns keys, clicks, swipes and menu choices into mail requests.
 * useServices hooks up the signals; after that a new mail state enters through onState, which
 * stores it and has showList fill the model with inbox threads or start a search. Row actions go
 * the other way: listed finds the message for a key and work() runs the request. Searches end
 * later than they start, so searchGeneration_ decides whose results count. After a refill,
 * followList gives the cursor the new row keys.
 */
#include "ui/inbox/inbox_view_model.h"

#include "core/async/clock.h"
#include "ui/inbox/greeting.h"
#include "ui/inbox/inbox_layout.h"
#include "ui/inbox/inbox_shortcuts.h"
#include "ui/inbox/inbox_texts.h"
#include "ui/inbox/message_menu.h"
#include "ui/inbox/snooze_choices.h"
#include "ui/inbox/perform_conversation_action.h"
#include "ui/inbox/selected_message.h"
#include "mail/conversations/thread_grouping.h"
#include "mail/texts/older_mail_text.h"
#include "mail/controller/mail_controller.h"

#include <QLocale>

namespace fenro {

// Only the model is connected here, because the services do not exist yet; everything that depends
// on them is connected in useServices.
InboxViewModel::InboxViewModel(QObject* parent) : InboxScopedViewModel(parent)
{
    connect(&model_, &InboxListModel::moreRequested, this, &InboxViewModel::loadMore);
}

InboxViewModel::~InboxViewModel() = default;

// Can be called again with other services: the old ones are let go, the new ones are connected,
// and the page is brought up to date at once instead of waiting for the next signal.
void InboxViewModel::useServices(InboxServices services)
{
    // This has to come before services_ is replaced, since the old pointers are lost after that. A
    // service that stays the same across two calls would otherwise be connected twice and run its
    // handlers twice for one signal. Null pointers are skipped.
    for (QObject* followed : std::initializer_list<QObject*>{services_.mail.get(), services_.selection.get(),
                                                              services_.searchQuery.get(), services_.signedIn.data()}) {
        if (followed)
            followed->disconnect(this);
    }
    services_ = std::move(services);
    connect(services_.mail.get(), &MailController::stateChanged, this, &InboxViewModel::onState);
    connect(services_.mail.get(), &MailController::draftsChanged, this,
            [this] { work().run("draft count", loadDraftCount()); });
    connect(services_.selection.get(), &SelectedMessage::changed, this, [this] {
        // The model learns the key before selectionChanged goes out, so whoever handles that
        // signal already finds the right row marked.
        model_.setSelectedKey(selectedKey());
        emit selectionChanged();
    });
    connect(services_.selection.get(), &SelectedMessage::readRequested, this, &InboxViewModel::readerRequested);
    connect(services_.searchQuery.get(), &SearchQuery::changed, this, &InboxViewModel::showList);
    if (services_.signedIn)
        connect(services_.signedIn, &SignedInAccountSource::signedInAccountChanged, this, &InboxViewModel::changed);
    // Forces onState below to count the drafts, even if the new services report the same accounts
    // as the old ones.
    draftsCounted_ = false;
    // The signal reports only later changes, so the present state is passed in by hand.
    onState(services_.mail->state());
    model_.setSelectedKey(selectedKey());
    work().run("restore", services_.mail->ensureRestored());
}

void InboxViewModel::onState(const MailState& state)
{
    // Compares the old state with the new one, so it has to run before state_ is overwritten; the
    // same holds for accountsChanged. Going from 2 new arrivals to 5 gives a notice, going from 5
    // to 2 gives none.
    if (const auto notice = newArrivalsNotice(state_.newArrivals, state.newArrivals))
        work().notify({.text = *notice});
    // The drafts are read again when they or the accounts change, not on
    // every change of the list.
    const bool accountsChanged = state.accounts != state_.accounts || !draftsCounted_;
    state_ = state;
    showList();
    if (accountsChanged) {
        // Set when the count is started, not when it ends, so further state changes in the
        // meantime do not start it again.
        draftsCounted_ = true;
        work().run("draft count", loadDraftCount());
    }
}

QCoro::Task<> InboxViewModel::loadDraftCount()
{
    // The coroutine holds its own pointer to the controller, so replacing services_ during the
    // wait does not take it away.
    auto mail = services_.mail;
    const auto drafts = co_await work().guard(mail->allDrafts());
    draftCount_ = static_cast<int>(drafts.size());
    emit changed();
}

// Refills the list for the present state and query. It runs for a changed query and also for every
// mail state, so a shown search is run again when the mail changes.
void InboxViewModel::showList()
{
    const QString query = searchQuery().trimmed();
    // Kept apart from the live search field so that listMode and emptyText speak of the query the
    // list was last built for, without surrounding spaces.
    shownQuery_ = query;
    if (query.isEmpty()) {
        // Makes a search that is still running out of date, so its late results cannot replace the
        // inbox. The other branch needs no such line because runSearch raises the number itself.
        ++searchGeneration_;
        searchPending_ = false;
        model_.showThreads(groupIntoThreads(state_.messages.all(), MailState::isInInbox), now());
        model_.setMoreAvailable(state_.hasMore);
        followList();
    } else {
        // Loading more extends the inbox, not the search results, so the offer is withdrawn while
        // a query is shown.
        model_.setMoreAvailable(false);
        // Has to be set before the search starts: a query that cannot be parsed never waits, so
        // runSearch may reach its end within the next line and clear the flag there. Setting it
        // afterwards would leave the page on "searching".
        searchPending_ = true;
        work().run("search", runSearch(query));
    }
    emit changed();
}

// Parses and runs one search, then shows the results if it is still the newest. A query that
// cannot be parsed skips the search and shows an empty list, where emptyText can give the reason.
QCoro::Task<> InboxViewModel::runSearch(QString query)
{
    // With "ab" running as number 4, typing "abc" starts number 5. If 4 finishes last, it finds 4
    // != 5 and leaves without touching the list or searchPending_, which belong to 5.
    const int generation = ++searchGeneration_;
    auto mail = services_.mail;
    ParsedSearch parsed = parseSearch(query, now());
    searchError_ = parsed.error;
    std::vector<StoredMessage> results;
    if (parsed.ok()) {
        // The inbox's own field searches the inbox unless the query names a folder.
        if (!parsed.query.scopeGiven)
            parsed.query.scope = SearchScope::inbox;
        std::vector<FoundMessage> found = co_await work().guard(mail->search(std::move(parsed.query), searchPageSize));
        for (FoundMessage& one : found)
            results.push_back(std::move(one.message));
    }
    // A newer search or the plain inbox replaced this one while it ran.
    if (generation != searchGeneration_)
        co_return;
    searchPending_ = false;
    model_.showSearchResults(results, now());
    followList();
    emit changed();
}

QString InboxViewModel::compactTitle() const
{
    return compactInboxTitle(state_.accounts);
}

// The call inside needs the fenro:: prefix: the member of the same name hides the free function,
// and the member takes no argument. The same goes for unreadTooltip and greetingSubline.
QString InboxViewModel::olderMailText() const
{
    return fenro::olderMailText(state_.olderMail);
}

QString InboxViewModel::unreadTooltip() const
{
    return fenro::unreadTooltip(unreadCount());
}

QString InboxViewModel::unreadHeader() const
{
    return unreadHeaderText(unreadCount());
}

// Gives nullopt both when there is no account source and when the source has nobody signed in, so
// callers test one thing only.
std::optional<SignedInAccount> InboxViewModel::signedInAccount() const
{
    return services_.signedIn ? services_.signedIn->signedInAccount() : std::nullopt;
}

// Hands greetingName the signed-in user's name and email and the first mailbox; each may be
// missing, and it is then passed as nullopt.
QString InboxViewModel::greeting() const
{
    const auto signedIn = signedInAccount();
    const std::optional<QString> firstAccount =
        state_.accounts.empty() ? std::nullopt : std::optional<QString>(state_.accounts.front());
    return greetingLine(now(), greetingName(signedIn ? signedIn->userName : std::nullopt,
                                            signedIn ? std::optional<QString>(signedIn->email) : std::nullopt,
                                            firstAccount));
}

QString InboxViewModel::greetingSubline() const
{
    return fenro::greetingSubline(unreadCount());
}

// A running search comes first, whatever the model still holds from before.
QString InboxViewModel::listMode() const
{
    if (searchPending_)
        return QStringLiteral("searching");
    if (!shownQuery_.isEmpty())
        return model_.conversationCount() > 0 ? QStringLiteral("list") : QStringLiteral("empty");
    // An inbox without conversations still counts as "list" while mail is syncing, so the empty
    // text does not appear before the first messages arrive. With 0 conversations and no sync it
    // is "empty". A search, above, ignores syncing.
    return model_.conversationCount() > 0 || state_.syncing ? QStringLiteral("list") : QStringLiteral("empty");
}

QString InboxViewModel::emptyText() const
{
    if (!shownQuery_.isEmpty())
        return searchError_.isEmpty() ? noSearchMatchText(shownQuery_) : searchError_;
    return inboxZeroText(screeningCount());
}

QString InboxViewModel::searchQuery() const
{
    return services_.searchQuery ? services_.searchQuery->text() : QString();
}

void InboxViewModel::setSearchQuery(const QString& query)
{
    if (services_.searchQuery)
        services_.searchQuery->set(query);
}

// Also covers the time before useServices, when there is no selection object. selectedKey and
// selectedMessage rely on this check before they read the message.
bool InboxViewModel::hasSelection() const
{
    return services_.selection && services_.selection->message().has_value();
}

QString InboxViewModel::selectedKey() const
{
    return hasSelection() ? services_.selection->message()->key() : QString();
}

QVariant InboxViewModel::selectedMessage() const
{
    return hasSelection() ? messageVariant(services_.selection->message()) : QVariant();
}

QString InboxViewModel::profileSeed() const
{
    if (const auto signedIn = signedInAccount())
        return signedIn->email;
    return state_.accounts.empty() ? QString() : state_.accounts.front();
}

QString InboxViewModel::profileName() const
{
    const auto signedIn = signedInAccount();
    return signedIn ? signedIn->userName.value_or(QString()) : QString();
}

QString InboxViewModel::layoutFor(double width, bool connected) const
{
    switch (inboxLayoutFor(width, connected)) {
    case InboxLayout::connectPrompt:
        return QStringLiteral("connect");
    case InboxLayout::compact:
        return QStringLiteral("compact");
    case InboxLayout::desktop:
        break;
    }
    return QStringLiteral("desktop");
}

// Finds the message behind a key, first in the list and then in the reader. The row actions pass
// through here, so a key that matches neither is ignored by them.
std::optional<StoredMessage> InboxViewModel::listed(const QString& key) const
{
    if (auto message = model_.messageWithKey(key))
        return message;
    // The reader may show a message that the list does not (yet) hold.
    if (hasSelection() && selectedKey() == key)
        return services_.selection->message();
    return std::nullopt;
}

QVariant InboxViewModel::messageFor(const QString& key) const
{
    return messageVariant(listed(key));
}

// Moves the keyboard to the row first and then opens the message, so the cursor is in place when
// the selection reports its change. An unknown key changes neither.
void InboxViewModel::select(const QString& key)
{
    if (const auto message = listed(key)) {
        setCurrent(key);
        services_.selection->select(*message);
    }
}

void InboxViewModel::setCurrent(const QString& key)
{
    // A repeated click on the current row ends here and sends no signal.
    if (key == cursor_.current())
        return;
    cursor_.setCurrent(key);
    emit currentChanged();
}

void InboxViewModel::checkThrough(const QString& key)
{
    cursor_.checkThrough(key);
    emit currentChanged();
}

int InboxViewModel::currentRow() const
{
    return model_.rowOfKey(cursor_.current());
}

// Gives the cursor the keys in row order. It has to run after the model is refilled, or the cursor
// would follow rows that are gone.
void InboxViewModel::followList()
{
    QStringList keys;
    for (int row = 0; row < model_.rowCount(); ++row) {
        // Rows without a key are left out, so the cursor steps over them. With keys in rows 1, 2
        // and 4 the cursor gets three entries, and one step from row 2 leads to row 4; currentRow
        // turns the key back into a row.
        if (QString key = model_.keyAt(row); !key.isEmpty())
            keys.append(std::move(key));
    }
    cursor_.follow(keys);
    emit currentChanged();
}

QVariantList InboxViewModel::shortcutSheet() const
{
    QVariantList lines;
    for (const ShortcutLine& line : inboxShortcutSheet()) {
        // The keys are split at the plus sign so that each can be drawn on its own: "Shift+R"
        // becomes "Shift" and "R".
        lines.append(QVariantMap{{QStringLiteral("section"), line.section},
                                 {QStringLiteral("keys"), line.keys.split(QLatin1Char('+'))},
                                 {QStringLiteral("description"), line.description}});
    }
    return lines;
}

QString InboxViewModel::takeReaderRequest()
{
    return services_.selection->takeReadRequest() ? selectedKey() : QString();
}

void InboxViewModel::clearSelection()
{
    services_.selection->clear();
}

// Translates a key press into an action and runs it. The answer is that of act, so false means the
// key was not used here.
bool InboxViewModel::handleKey(int key, int modifiers, const QString& text, bool typingInSearch)
{
    const InboxAction action = inboxShortcut({.key = key, .modifiers = Qt::KeyboardModifiers(modifiers), .text = text},
                                             {.typingInSearch = typingInSearch, .singleKeys = singleKeys_,
                                              .afterGo = afterGo_});
    // A lone modifier press leaves a pending "g" waiting for its letter.
    const bool modifierOnly = key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
                              key == Qt::Key_Meta;
    // afterGo_ was read above for this press and is now set for the next one. After "g" it is
    // true; the following key sees it and, unless it is "g" as a prefix again, resets it, even
    // when that key means nothing.
    if (!modifierOnly)
        afterGo_ = action == InboxAction::goPrefix;
    return act(action);
}

bool InboxViewModel::runAction(int action)
{
    // QML passes a plain number, so it is checked before the cast. The check relies on the order
    // of InboxAction: a value placed after openMenu is refused here until the bound is moved.
    if (action <= static_cast<int>(InboxAction::none) || action > static_cast<int>(InboxAction::openMenu))
        return false;
    return act(static_cast<InboxAction>(action));
}

// Runs one action for both the keyboard and the palette, and answers whether it was used. Some
// cases answer true without any effect, such as undo with no undoLast set, so the key still counts
// as taken.
bool InboxViewModel::act(InboxAction action)
{
    switch (action) {
    case InboxAction::none:
        return false;
    case InboxAction::openPalette:
        emit paletteRequested();
        return true;
    case InboxAction::composeNew:
        emit composeRequested();
        return true;
    case InboxAction::next:
        return moveCurrent(1, false);
    case InboxAction::previous:
        return moveCurrent(-1, false);
    case InboxAction::extendNext:
        return moveCurrent(1, true);
    case InboxAction::extendPrevious:
        return moveCurrent(-1, true);
    case InboxAction::open:
        if (cursor_.current().isEmpty())
            return false;
        select(cursor_.current());
        return true;
    case InboxAction::backToList:
        clearSelection();
        return true;
    case InboxAction::reply:
        return performOnTargets(MessageAction::reply);
    case InboxAction::replyAll:
        return performOnTargets(MessageAction::replyAll);
    case InboxAction::forward:
        return performOnTargets(MessageAction::forward);
    case InboxAction::archive:
        return performOnTargets(MessageAction::archive);
    case InboxAction::trash:
        return performOnTargets(MessageAction::trash);
    case InboxAction::toggleStar:
        return performOnTargets(MessageAction::toggleStar);
    case InboxAction::reportSpam:
        return performOnTargets(MessageAction::reportSpam);
    case InboxAction::snooze:
        return performOnTargets(MessageAction::snooze);
    case InboxAction::markRead:
        return setReadOnTargets(true);
    case InboxAction::markUnread:
        return setReadOnTargets(false);
    case InboxAction::toggleChecked:
        cursor_.toggleChecked();
        emit currentChanged();
        return true;
    case InboxAction::undo:
        if (services_.undoLast)
            services_.undoLast();
        return true;
    case InboxAction::search:
        emit searchRequested();
        return true;
    case InboxAction::showShortcuts:
        emit shortcutsRequested();
        return true;
    case InboxAction::openMenu:
        if (cursor_.current().isEmpty())
            return false;
        emit menuRequested(cursor_.current());
        return true;
    // Nothing happens yet, but the key counts as used. The waiting itself is done by afterGo_,
    // which handleKey sets, so this action has no effect when it comes from runAction.
    case InboxAction::goPrefix:
        return true;
    case InboxAction::goInbox:
        emit pageRequested(QStringLiteral("/inbox"));
        return true;
    case InboxAction::goStarred:
        emit pageRequested(QStringLiteral("/starred"));
        return true;
    case InboxAction::goSent:
        emit pageRequested(QStringLiteral("/sent"));
        return true;
    case InboxAction::goDrafts:
        emit pageRequested(QStringLiteral("/drafts"));
        return true;
    case InboxAction::goArchive:
        emit pageRequested(QStringLiteral("/archive"));
        return true;
    }
    return false;
}

bool InboxViewModel::moveCurrent(int by, bool extend)
{
    if (extend)
        cursor_.extend(by);
    else
        cursor_.move(by);
    emit currentChanged();
    return true;
}

// Copies out the messages that a bulk action applies to. Being copies, they stay the same if the
// list changes while the action runs.
std::vector<StoredMessage> InboxViewModel::targetMessages() const
{
    std::vector<StoredMessage> messages;
    for (const QString& key : cursor_.targets()) {
        // A key whose message can no longer be found is dropped: with A and B checked and B gone,
        // only A is acted on.
        if (auto message = listed(key))
            messages.push_back(std::move(*message));
    }
    // The reader's message is used only if the cursor yielded nothing, so checked or current rows
    // take precedence over it.
    if (messages.empty() && hasSelection())
        messages.push_back(*services_.selection->message());
    return messages;
}

bool InboxViewModel::performOnTargets(MessageAction action)
{
    const std::vector<StoredMessage> messages = targetMessages();
    // Leaves before the checks are cleared, and the false makes the key count as unused.
    if (messages.empty())
        return false;
    // Snoozing needs a time first, so this only asks for the picker, with one key. The change
    // itself is made in snoozeUntil.
    if (action == MessageAction::snooze)
        emit snoozeRequested(messages.front().key());
    else
        performOnConversations(work(), services_, messages, action);
    cursor_.clearChecked();
    emit currentChanged();
    return true;
}

// Starts a separate request for each target, and sets the given state instead of toggling it, so a
// mixed set ends up all read or all unread. The checks are cleared even when there was no target.
bool InboxViewModel::setReadOnTargets(bool read)
{
    const std::vector<StoredMessage> messages = targetMessages();
    for (const StoredMessage& message : messages)
        work().run(read ? "mark read" : "mark unread", services_.mail->setRead(message, read));
    cursor_.clearChecked();
    emit currentChanged();
    return !messages.empty();
}

bool InboxViewModel::perform(const StoredMessage& message, MessageAction action)
{
    if (action == MessageAction::snooze)
        emit snoozeRequested(message.key());
    else
        performOnConversations(work(), services_, {message}, action);
    return true;
}

QVariantList InboxViewModel::menuEntries(const QString& key) const
{
    const auto message = listed(key);
    return message ? menuEntryList(messageMenuEntries(*message)) : QVariantList();
}

// Looks the message up again by key, because it may have left the list while the menu was open.
// The value is matched against messageActionNames, so "delete" becomes trash and an unknown value
// does nothing.
void InboxViewModel::chooseMenuEntry(const QString& key, const QString& value)
{
    const auto message = listed(key);
    const auto action = enumFromName(messageActionNames, value);
    if (message && action)
        perform(*message, *action);
}

// Only "delete" moves to trash; any other direction archives.
void InboxViewModel::swipe(const QString& key, const QString& direction)
{
    if (const auto message = listed(key))
        perform(*message, direction == QLatin1String("delete") ? MessageAction::trash : MessageAction::archive);
}

QVariantMap InboxViewModel::snoozeOptions()
{
    // Kept because snoozeDayOffered and snoozeOnDay check days against this range. It has to be
    // computed before they are used, and it stays fixed if midnight passes while the picker is
    // open.
    snoozeChoices_ = snoozeChoicesAt(now());
    QVariantList fixed;
    for (const SnoozeChoice& choice : snoozeChoices_.fixed)
        fixed.append(QVariantMap{{QStringLiteral("label"), choice.label}, {QStringLiteral("wakeAt"), choice.wakeAt}});
    return {{QStringLiteral("fixed"), fixed},
            {QStringLiteral("pickLabel"), pickADayLabel},
            {QStringLiteral("firstYear"), snoozeChoices_.firstDay.year()},
            {QStringLiteral("firstMonth"), snoozeChoices_.firstDay.month()}};
}

// Both ends of the range are offered. A day that does not exist, such as 30 February, is refused
// first.
bool InboxViewModel::snoozeDayOffered(int year, int month, int day) const
{
    const QDate date(year, month, day);
    return date.isValid() && date >= snoozeChoices_.firstDay && date <= snoozeChoices_.lastDay;
}

QString InboxViewModel::snoozeMonthTitle(int year, int month) const
{
    // Dates read the same whatever the system's language.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(QDate(year, month, 1), QStringLiteral("MMMM yyyy"));
}

// Does nothing for an unknown key or an invalid time.
void InboxViewModel::snoozeUntil(const QString& key, const QDateTime& wakeAt)
{
    if (const auto message = listed(key); message && wakeAt.isValid())
        work().run("snooze", services_.mail->snooze(*message, wakeAt));
}

void InboxViewModel::snoozeOnDay(const QString& key, int year, int month, int day)
{
    // The check also ensures that morningOf gets a real date.
    if (snoozeDayOffered(year, month, day))
        snoozeUntil(key, morningOf(QDate(year, month, day)));
}

void InboxViewModel::answer(const QString& key, const QString& kind)
{
    const auto message = listed(key);
    const auto action = enumFromName(messageActionNames, kind);
    // An empty optional equals none of the three, so a true result means that action has a value.
    // A known name such as "star" is refused here as well.
    const bool isAnswer =
        action == MessageAction::reply || action == MessageAction::replyAll || action == MessageAction::forward;
    if (message && isAnswer)
        perform(*message, *action);
}

void InboxViewModel::archive(const QString& key)
{
    if (const auto message = listed(key))
        perform(*message, MessageAction::archive);
}

void InboxViewModel::trash(const QString& key)
{
    if (const auto message = listed(key))
        perform(*message, MessageAction::trash);
}

void InboxViewModel::sync()
{
    work().run("sync", services_.mail->sync());
}

// Reached both from QML and from the model's moreRequested signal.
void InboxViewModel::loadMore()
{
    work().run("load more", services_.mail->loadMore());
}

void InboxViewModel::markAllRead()
{
    work().run("mark all read", services_.mail->markAllRead());
}

void InboxViewModel::connectOAuth(const QString& providerType)
{
    work().run("OAuth sign-in", services_.mail->connectOAuth(providerType));
}

// Greeting, list, search and snooze choices all take the time from here, so a clock given in the
// services governs them together; without one the system time is used.
QDateTime InboxViewModel::now() const
{
    return services_.clock ? services_.clock->now() : QDateTime::currentDateTime();
}

}  // namespace fenro
