/*
 * Cancelling sets one shared flag and fires one signal, which aborts the linked replies.
 */
#include "net/cancel_token.h"

#include <QNetworkReply>

namespace fenro {

CancelToken::CancelToken()
    : signal_(std::make_shared<detail::CancelSignal>())
{
}

void CancelToken::cancel() const
{
    if (signal_->cancelled)
        return;
    signal_->cancelled = true;
    emit signal_->fired();
}

bool CancelToken::isCancelled() const
{
    return signal_->cancelled;
}

void CancelToken::abortOnCancel(QNetworkReply* reply) const
{
    if (signal_->cancelled) {
        reply->abort();
        return;
    }
    // With the reply as context, Qt drops the link when it dies, so cancelling later is harmless.
    QObject::connect(signal_.get(), &detail::CancelSignal::fired, reply, &QNetworkReply::abort);
}

}  // namespace fenro
