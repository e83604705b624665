/*
 * Holds the text typed for a quick reply and sends it as a coroutine. A send fetches the original,
 * builds a seed and a draft from it, and hands the draft to the mail service. The sending flag is
 * raised before the coroutine starts and lowered on both its ways out, which keeps sends from
 * overlapping.
 */
#include "ui/reader/quick_reply_view_model.h"

#include "mail/texts/shown_message_text.h"
#include "core/async/clock.h"
#include "mail/composing/reply_builder.h"
#include "mail/controller/mail_controller.h"
#include "ui/reader/quick_reply_draft.h"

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
    const QString name = message_ ? shownSender(*message_) : QString();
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
    // Must precede the call of sendReply: a QCoro task starts running when called, so its
    // setSending(false) could otherwise come first and leave the flag raised.
    setSending(true);
    work().run("quick reply", sendReply(*message_, typed));
}

// Both parameters are taken by value, because the selection and the field may change while the
// coroutine is suspended.
QCoro::Task<> QuickReplyViewModel::sendReply(StoredMessage message, QString text)
{
    // One copy serves both awaits, even if useServices replaces the member between them.
    const InboxServices services = services_;
    bool sent = false;
    try {
        const std::optional<MailMessage> full = co_await work().guard(services.mail->fetchOriginal(message));
        const ReplySeed seed = buildReplySeed(full, DraftKind::reply, message, message.accountId);
        sent = co_await work().guard(
            services.mail->sendEditor(buildQuickReplyDraft(text, message, seed, services.clock->now())));
    } catch (const std::exception&) {
        // The typed text stays in the field; the runner shows the failure.
        setSending(false);
        throw;
    }
    // Reached also when `sent` is false: that result selects the Outbox notice and clears the
    // field, while only an exception keeps the text.
    setSending(false);
    setText({});
    work().notify({.text = sent ? QStringLiteral("Reply sent.")
                                : QStringLiteral("No connection. Saved to Outbox; it will send automatically.")});
}

}  // namespace fenro
