#include "features/inbox/presentation/inbox_view_model.h"

#include "core/async/clock.h"
#include "features/inbox/domain/greeting.h"
#include "features/inbox/domain/inbox_layout.h"
#include "features/inbox/domain/inbox_shortcuts.h"
#include "features/inbox/domain/inbox_texts.h"
#include "features/inbox/domain/message_menu.h"
#include "features/inbox/domain/snooze_choices.h"
#include "features/inbox/presentation/answer_step.h"
#include "features/inbox/presentation/failure_notice.h"
#include "features/inbox/presentation/selected_message.h"
#include "features/mail/domain/thread_grouping.h"
#include "features/mail/controller/mail_controller.h"

#include <QLocale>
#include <QPointer>

namespace fenro {
namespace {

const QString undoLabel = QStringLiteral("Undo");

QVariantMap menuEntryMap(const MenuEntry& entry)
{
    return {{QStringLiteral("value"), entry.value},
            {QStringLiteral("label"), entry.label},
            {QStringLiteral("icon"), entry.icon},
            {QStringLiteral("keys"), entry.keys},
            {QStringLiteral("divider"), entry.divider}};
}

}  // namespace

InboxViewModel::InboxViewModel(QObject* parent) : InboxScopedViewModel(parent) {}

InboxViewModel::~InboxViewModel() = default;

void InboxViewModel::setServices(InboxServices services)
{
    if (services_.mail)
        services_.mail->disconnect(this);
    services_ = std::move(services);
    connect(services_.mail.get(), &MailController::stateChanged, this, &InboxViewModel::onState);
    connect(services_.selection.get(), &SelectedMessage::changed, this, [this] {
        model_.setSelectedKey(selectedKey());
        emit selectionChanged();
    });
    connect(services_.searchQuery.get(), &SearchQuery::changed, this, &InboxViewModel::showList);
    onState(services_.mail->state());
    model_.setSelectedKey(selectedKey());
    runShowingFailures(services_.mail->ensureRestored(), services_);
}

void InboxViewModel::onState(const MailState& state)
{
    // Compares the old arrivals with the new, so it must run before state_ is overwritten;
    // afterwards both sides would be equal and the difference lost.
    if (const auto notice = newArrivalsNotice(state_.newArrivals, state.newArrivals))
        services_.showNotice(*notice);
    state_ = state;
    showList();
    runShowingFailures(loadDraftCount(), services_);
}

QCoro::Task<> InboxViewModel::loadDraftCount()
{
    QPointer<InboxViewModel> self(this);
    // This copy keeps the controller alive while the coroutine waits, even if setServices replaces
    // services_ meanwhile. The QPointer above does not keep the view-model alive; it only tells,
    // after the wait, whether members may still be touched.
    auto mail = services_.mail;
    const auto drafts = co_await mail->allDrafts();
    if (!self)
        co_return;
    draftCount_ = static_cast<int>(drafts.size());
    emit changed();
}

void InboxViewModel::showList()
{
    const QString query = searchQuery().trimmed();
    shownQuery_ = query;
    if (query.isEmpty()) {
        ++searchGeneration_;
        searchPending_ = false;
        model_.showThreads(groupIntoThreads(state_.inbox()), now());
    } else {
        searchPending_ = true;
        runShowingFailures(runSearch(query), services_);
    }
    emit changed();
}

QCoro::Task<> InboxViewModel::runSearch(QString query)
{
    QPointer<InboxViewModel> self(this);
    const int generation = ++searchGeneration_;
    auto mail = services_.mail;
    const auto results = co_await mail->search(query);
    // A newer search or the plain inbox replaced this one while it ran.
    if (!self || generation != searchGeneration_)
        co_return;
    searchPending_ = false;
    model_.showSearchResults(results, now());
    emit changed();
}

QString InboxViewModel::compactTitle() const
{
    return compactInboxTitle(state_.accounts);
}

QString InboxViewModel::unreadTooltip() const
{
    return fenro::unreadTooltip(unreadCount());
}

QString InboxViewModel::unreadHeader() const
{
    return unreadHeaderText(unreadCount());
}

QString InboxViewModel::greeting() const
{
    const std::optional<QString> firstAccount =
        state_.accounts.empty() ? std::nullopt : std::optional<QString>(state_.accounts.front());
    return greetingLine(now(), greetingName(std::nullopt, std::nullopt, firstAccount));
}

QString InboxViewModel::greetingSubline() const
{
    return fenro::greetingSubline(unreadCount());
}

QString InboxViewModel::listMode() const
{
    // A pending search comes first, since the model may still hold the rows from before it.
    if (searchPending_)
        return QStringLiteral("searching");
    if (!shownQuery_.isEmpty())
        return model_.conversationCount() > 0 ? QStringLiteral("list") : QStringLiteral("empty");
    // While a sync runs, an inbox without rows still counts as "list", so the page does not claim
    // to be empty before mail has had a chance to arrive. With no rows and no sync it is "empty".
    return model_.conversationCount() > 0 || state_.syncing ? QStringLiteral("list") : QStringLiteral("empty");
}

QString InboxViewModel::emptyText() const
{
    if (!shownQuery_.isEmpty())
        return noSearchMatchText(shownQuery_);
    return inboxZeroText(screeningCount());
}

QString InboxViewModel::searchQuery() const
{
    return services_.searchQuery ? services_.searchQuery->text() : QString();
}

void InboxViewModel::setSearchQuery(const QString& query)
{
    // Only the shared query is changed here; the list follows when its changed signal calls
    // showList.
    if (services_.searchQuery)
        services_.searchQuery->set(query);
}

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
    return state_.accounts.empty() ? QString() : state_.accounts.front();
}

QString InboxViewModel::layoutFor(double width, bool connected) const
{
    switch (inboxLayoutFor(width, connected)) {
    case InboxLayout::connectPrompt:
        return QStringLiteral("connect");
    case InboxLayout::compact:
        return QStringLiteral("compact");
    case InboxLayout::desktop:
        // Desktop leaves the switch for the return below, which also covers a value outside the
        // enum. Without a default case, the compiler can warn when a new layout is not handled.
        break;
    }
    return QStringLiteral("desktop");
}

// Resolves a key at the moment of use, from the list first and then from the selection. Callers
// treat nullopt as nothing to do, so a key that has gone stale is harmless.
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

void InboxViewModel::select(const QString& key)
{
    if (const auto message = listed(key))
        services_.selection->select(*message);
}

void InboxViewModel::clearSelection()
{
    services_.selection->clear();
}

bool InboxViewModel::handleKey(int key, int modifiers, bool typingInSearch)
{
    const auto selected = services_.selection->message();
    const InboxAction action =
        inboxShortcut(key, Qt::KeyboardModifiers(modifiers), selected.has_value(), typingInSearch);
    switch (action) {
    case InboxAction::none:
        return false;
    case InboxAction::openPalette:
        emit paletteRequested();
        return true;
    case InboxAction::composeNew:
        emit composeRequested();
        return true;
    case InboxAction::reply:
    case InboxAction::replyAll:
    case InboxAction::forward: {
        const DraftKind kind = action == InboxAction::reply      ? DraftKind::reply
                               : action == InboxAction::replyAll ? DraftKind::replyAll
                                                                 : DraftKind::forward;
        runShowingFailures(answerInComposer(services_, *selected, kind, this), services_);
        return true;
    }
    case InboxAction::archive:
        removeWithUndo(*selected, false);
        return true;
    case InboxAction::trash:
        removeWithUndo(*selected, true);
        return true;
    }
    return false;
}

void InboxViewModel::removeWithUndo(const StoredMessage& message, bool toTrash)
{
    services_.selection->clearIfShowing(message);
    auto mail = services_.mail;
    runShowingFailures(toTrash ? mail->deleteMessage(message) : mail->archive(message), services_);
    if (!services_.notify)
        return;
    const InboxServices services = services_;
    const QString from = toTrash ? vocabulary::folder::trash : vocabulary::folder::archive;
    services_.notify(toTrash ? QStringLiteral("Moved to trash.") : QStringLiteral("Archived."), undoLabel,
                     [services, message, from] { runShowingFailures(services.mail->restore(message, from), services); });
}

QVariantList InboxViewModel::menuEntries(const QString& key) const
{
    QVariantList entries;
    if (const auto message = listed(key)) {
        for (const MenuEntry& entry : messageMenuEntries(*message))
            entries.append(menuEntryMap(entry));
    }
    return entries;
}

void InboxViewModel::chooseMenuEntry(const QString& key, const QString& value, bool desktop)
{
    const auto message = listed(key);
    if (!message)
        return;
    auto mail = services_.mail;
    if (value == QLatin1String("open")) {
        if (desktop)
            services_.selection->select(*message);
        else
            emit openRequested(key);
    } else if (const auto kind = enumFromName(draftKindNames, value); kind && *kind != DraftKind::fresh) {
        runShowingFailures(answerInComposer(services_, *message, *kind, this), services_);
    } else if (value == QLatin1String("star")) {
        runShowingFailures(mail->toggleStar(*message), services_);
    } else if (value == QLatin1String("read")) {
        runShowingFailures(mail->setRead(*message, !message->isRead), services_);
    } else if (value == QLatin1String("archive")) {
        runShowingFailures(mail->archive(*message), services_);
    } else if (value == QLatin1String("delete")) {
        runShowingFailures(mail->deleteMessage(*message), services_);
    } else if (value == QLatin1String("spam")) {
        runShowingFailures(mail->reportSpam(*message), services_);
    } else if (value == QLatin1String("snooze")) {
        emit snoozeRequested(key);
    }
}

void InboxViewModel::swipe(const QString& key, const QString& direction)
{
    if (const auto message = listed(key))
        removeWithUndo(*message, direction == QLatin1String("delete"));
}

QVariantMap InboxViewModel::snoozeOptions()
{
    snoozeChoices_ = snoozeChoicesAt(now());
    QVariantList fixed;
    for (const SnoozeChoice& choice : snoozeChoices_.fixed)
        fixed.append(QVariantMap{{QStringLiteral("label"), choice.label}, {QStringLiteral("wakeAt"), choice.wakeAt}});
    return {{QStringLiteral("fixed"), fixed},
            {QStringLiteral("pickLabel"), pickADayLabel},
            {QStringLiteral("dayCount"), snoozeChoices_.firstDay.daysTo(snoozeChoices_.lastDay) + 1}};
}

QString InboxViewModel::snoozeDayLabel(int offset) const
{
    return QLocale().toString(snoozeChoices_.firstDay.addDays(offset), QStringLiteral("ddd d MMM yyyy"));
}

void InboxViewModel::snoozeUntil(const QString& key, const QDateTime& wakeAt)
{
    // Checks only that the time is valid; limiting the day to the offered range is left to
    // snoozeOnDay.
    if (const auto message = listed(key); message && wakeAt.isValid())
        runShowingFailures(services_.mail->snooze(*message, wakeAt), services_);
}

void InboxViewModel::snoozeOnDay(const QString& key, int offset)
{
    const QDate day = snoozeChoices_.firstDay.addDays(offset);
    if (day.isValid() && day <= snoozeChoices_.lastDay)
        snoozeUntil(key, morningOf(day));
}

void InboxViewModel::answer(const QString& key, const QString& kind)
{
    const auto message = listed(key);
    const auto draftKind = enumFromName(draftKindNames, kind);
    if (message && draftKind)
        runShowingFailures(answerInComposer(services_, *message, *draftKind, this), services_);
}

void InboxViewModel::archive(const QString& key)
{
    if (const auto message = listed(key))
        removeWithUndo(*message, false);
}

void InboxViewModel::trash(const QString& key)
{
    if (const auto message = listed(key))
        removeWithUndo(*message, true);
}

void InboxViewModel::sync()
{
    runShowingFailures(services_.mail->sync(), services_);
}

void InboxViewModel::loadMore()
{
    // Also runs when the model emits moreRequested. Nothing is returned here: rows change when the
    // controller next reports its state.
    runShowingFailures(services_.mail->loadMore(), services_);
}

void InboxViewModel::markAllRead()
{
    runShowingFailures(services_.mail->markAllRead(), services_);
}

void InboxViewModel::connectOAuth(const QString& providerType)
{
    runShowingFailures(services_.mail->connectOAuth(providerType), services_);
}

QDateTime InboxViewModel::now() const
{
    // List, search, greeting and snooze times all read this clock, so a test that supplies its own
    // moves them together. The system time serves until services are set.
    return services_.clock ? services_.clock->now() : QDateTime::currentDateTime();
}

}  // namespace fenro
