#include "ui/folders/message_query_view_model.h"

#include "ui/app/app_scope.h"
#include "ui/inbox/message_menu.h"
#include "ui/inbox/inbox_scope.h"
#include "ui/inbox/perform_message_action.h"
#include "mail/controller/mail_controller.h"

#include <QPointer>

namespace fenro {

MessageQueryViewModel::MessageQueryViewModel(QObject* parent) : MailViewModel(parent)
{
    connect(&messages_, &MessageListModel::countChanged, this, &MessageQueryViewModel::loadedChanged);
}

QString MessageQueryViewModel::emptyText() const
{
    return loaded_ && messages_.rowCount() == 0 ? emptyListText() : QString();
}

void MessageQueryViewModel::bindScope(AppScope& scope)
{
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
        performMessageAction(actions_, *message, action, this);
}

void MessageQueryViewModel::mailStateChanged(const MailState&)
{
    refresh();
}

QCoro::Task<> MessageQueryViewModel::refresh()
{
    const quint64 asked = ++generation_;
    const std::shared_ptr<MailController> mail = controller();
    QPointer<MessageQueryViewModel> self(this);
    try {
        auto answer = co_await query(*mail);
        if (!self || asked != generation_)
            co_return;
        messages_.setMessages(std::move(answer));
        setError({});
    } catch (const std::exception& failure) {
        if (!self || asked != generation_)
            co_return;
        reportFailure(QStringLiteral("Could not load the list: "), failure);
    }
    if (!loaded_) {
        loaded_ = true;
        emit loadedChanged();
    }
}

}  // namespace fenro
