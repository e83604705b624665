/*
 * Runs a subclass's query on every mail state change and shows the newest answer, while row
 * actions go through the inbox's own action code. Each question takes a number from generation_,
 * and answers and failures with an older number are ignored. The first outcome, good or bad, marks
 * the list as loaded, which allows the empty text to appear.
 */
#include "ui/folders/message_query_view_model.h"

#include "ui/app/app_scope.h"
#include "ui/inbox/message_menu.h"
#include "ui/inbox/inbox_scope.h"
#include "ui/inbox/perform_message_action.h"
#include "mail/controller/mail_controller.h"

namespace fenro {

MessageQueryViewModel::MessageQueryViewModel(QObject* parent) : MailViewModel(parent)
{
    // emptyText depends on the row count too and has loadedChanged as its only signal.
    connect(&messages_, &MessageListModel::countChanged, this, &MessageQueryViewModel::loadedChanged);
}

QString MessageQueryViewModel::emptyText() const
{
    return loaded_ && messages_.rowCount() == 0 ? emptyListText() : QString();
}

void MessageQueryViewModel::bindScope(AppScope& scope)
{
    // Set before the base binds, because that binding already replays the state and starts the
    // first query.
    actions_ = inboxServicesOf(scope);
    MailViewModel::bindScope(scope);
}

void MessageQueryViewModel::open(const QString& key)
{
    perform(key, MessageAction::open);
}

QVariantList MessageQueryViewModel::menuEntries(const QString& key) const
{
    const auto message = messages_.find(key);
    if (!message)
        return {};
    std::vector<MenuEntry> entries = messageMenuEntries(*message);
    std::erase_if(entries, [](const MenuEntry& entry) {
        return entry.value == enumName(messageActionNames, MessageAction::snooze);
    });
    return menuEntryList(entries);
}

void MessageQueryViewModel::chooseMenuEntry(const QString& key, const QString& value)
{
    const auto action = enumFromName(messageActionNames, value);
    // Snoozing is refused here as well as hidden from the menu, so passing its name directly has
    // no effect.
    if (action && action != MessageAction::snooze)
        perform(key, *action);
}

void MessageQueryViewModel::toggleStar(const QString& key)
{
    perform(key, MessageAction::toggleStar);
}

void MessageQueryViewModel::perform(const QString& key, MessageAction action)
{
    const auto message = messages_.find(key);
    if (message && actions_.mail)
        performMessageAction(work(), actions_, *message, action);
}

void MessageQueryViewModel::mailStateChanged(const MailState&)
{
    // If question 1 is still waiting when a state change asks question 2, answer 1 finds 1 != 2
    // and is dropped, even when it arrives last.
    const quint64 asked = ++generation_;
    work().run("list load", refresh(asked), [this, asked](const QString& reason) {
        if (asked != generation_)
            return;
        setError(QStringLiteral("Could not load the list: ") + reason);
        markLoaded();
    });
}

QCoro::Task<> MessageQueryViewModel::refresh(quint64 asked)
{
    // The local pointer keeps the controller alive across the wait, since the query holds only a
    // reference and the screen may be given another controller meanwhile.
    const std::shared_ptr<MailController> mail = controller();
    auto answer = co_await work().guard(query(*mail));
    if (asked != generation_)
        co_return;
    // The rows go in before the list counts as loaded; otherwise the empty text would show for a
    // moment ahead of a first answer that has messages.
    messages_.setMessages(std::move(answer));
    setError({});
    markLoaded();
}

void MessageQueryViewModel::markLoaded()
{
    if (!loaded_) {
        loaded_ = true;
        emit loadedChanged();
    }
}

}  // namespace fenro
