#include "ui/reader/quick_reply_view_model.h"

#include "core/async/clock.h"
#include "mail/composing/reply_builder.h"
#include "ui/inbox/failure_notice.h"
#include "mail/controller/mail_controller.h"
#include "ui/reader/quick_reply_draft.h"

#include <QPointer>

namespace fenro {

QuickReplyViewModel::QuickReplyViewModel(QObject* parent) : InboxScopedViewModel(parent) {}

QuickReplyViewModel::~QuickReplyViewModel() = default;

QVariant QuickReplyViewModel::message() const
{
    return messageVariant(message_);
}

void QuickReplyViewModel::setMessage(const QVariant& message)
{
    std::optional<StoredMessage> next = messageFromVariant(message);
    if (next == message_)
        return;
    message_ = std::move(next);
    emit messageChanged();
}

void QuickReplyViewModel::setText(const QString& text)
{
    if (text_ == text)
        return;
    text_ = text;
    emit textChanged();
}

QString QuickReplyViewModel::hint() const
{
    const QString name = message_ ? message_->fromDisplay.value_or(message_->fromAddress) : QString();
    return QStringLiteral("Reply to ") + name + QStringLiteral("…");
}

void QuickReplyViewModel::setSending(bool sending)
{
    if (sending_ == sending)
        return;
    sending_ = sending;
    emit sendingChanged();
}

void QuickReplyViewModel::send()
{
    const QString typed = text_.trimmed();
    if (typed.isEmpty() || sending_ || !message_ || !services_.mail)
        return;
    setSending(true);
    runShowingFailures(sendReply(*message_, typed), services_);
}

QCoro::Task<> QuickReplyViewModel::sendReply(StoredMessage message, QString text)
{
    QPointer<QuickReplyViewModel> self(this);
    const InboxServices services = services_;
    try {
        const std::optional<MailMessage> full = co_await services.mail->fetchOriginal(message);
        const ReplySeed seed = buildReplySeed(full, DraftKind::reply, message, message.accountId);
        const bool sent = co_await services.mail->sendEditor(buildQuickReplyDraft(text, message, seed, services.clock->now()));
        if (!self)
            co_return;
        setSending(false);
        setText({});
        services.showNotice(sent ? QStringLiteral("Reply sent.")
                                 : QStringLiteral("No connection. Saved to Outbox; it will send automatically."));
    } catch (...) {
        // The typed text stays in the field; the failure is shown by the caller.
        if (self)
            setSending(false);
        throw;
    }
}

}  // namespace fenro
