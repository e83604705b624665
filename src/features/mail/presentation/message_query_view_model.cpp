/*
 * Keeps a message list filled from a query that is run again on each mail state change, letting
 * only the latest run publish its outcome.
 */
#include "features/mail/presentation/message_query_view_model.h"

#include "features/mail/controller/mail_controller.h"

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

void MessageQueryViewModel::mailStateChanged(const MailState&)
{
    refresh();
}

QCoro::Task<> MessageQueryViewModel::refresh()
{
    // Numbers each run: if run 2 starts while run 1 is waiting, run 1 later finds generation_ at 2
    // and drops its answer or failure.
    const quint64 asked = ++generation_;
    const std::shared_ptr<MailController> mail = controller();
    QPointer<MessageQueryViewModel> self(this);
    try {
        auto answer = co_await query(*mail);
        // self comes first because the view model may be destroyed during the await, and
        // generation_ is then gone too.
        if (!self || asked != generation_)
            co_return;
        messages_.setMessages(std::move(answer));
        setError({});
    } catch (const std::exception& failure) {
        if (!self || asked != generation_)
            co_return;
        reportFailure(QStringLiteral("Could not load the list: "), failure);
    }
    // A failed first load counts as loaded as well.
    if (!loaded_) {
        loaded_ = true;
        emit loadedChanged();
    }
}

}  // namespace fenro
