/*
 * Posts a fixed form body and judges the outcome by the HTTP status alone. The request is set up
 * first, then the coroutine waits for the reply to finish, and a missing or non-2xx status becomes
 * an exception.
 */
#include "net/one_click_unsubscribe.h"

#include "net/network_exception.h"
#include "net/reply_lines.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace fenro {

UnsubscribeRefused::UnsubscribeRefused(int status)
    : std::runtime_error("The list's server refused the request (" + std::to_string(status) + ")."), status_(status)
{
}

QCoro::Task<> postOneClickUnsubscribe(QNetworkAccessManager& network, QUrl address)
{
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    // A redirect is not followed, so a 302 arrives as a status of its own and ends in
    // UnsubscribeRefused.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(30'000);
    const ReplyPtr reply(network.post(request, QByteArrayLiteral("List-Unsubscribe=One-Click")));
    co_await replyFinished(reply.get());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The status is tested before the reply's error, because Qt reports answers such as 404 as
    // errors too.
    if (!status.isValid())
        throw NetworkException::of(*reply);
    if (status.toInt() < 200 || status.toInt() > 299)
        throw UnsubscribeRefused(status.toInt());
}

}  // namespace fenro
