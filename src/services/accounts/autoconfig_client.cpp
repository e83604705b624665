/*
 * Downloads one document per call and turns an unsuitable answer into an empty result. While the
 * coroutine waits, two watchers guard the reply: a progress handler aborts it when it grows past
 * the size limit, and a single-shot timer aborts it when the total time is up. Either abort
 * finishes the reply, which resumes the coroutine for the final checks.
 */
#include "services/accounts/autoconfig_client.h"

#include "net/reply_lines.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace fenro {

namespace {

constexpr int redirectLimit = 3;

}  // namespace

AutoconfigClient::AutoconfigClient(std::chrono::milliseconds timeout, qint64 sizeLimit)
    : timeout_(timeout), sizeLimit_(sizeLimit), network_(std::make_unique<QNetworkAccessManager>())
{
}

AutoconfigClient::~AutoconfigClient() = default;

QCoro::Task<std::optional<QByteArray>> AutoconfigClient::fetch(QUrl url)
{
    if (url.scheme() != QLatin1String("https"))
        co_return std::nullopt;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(redirectLimit);
    request.setTransferTimeout(static_cast<int>(timeout_.count()));
    const ReplyPtr reply(network_->get(request));
    bool tooLarge = false;
    QNetworkReply* const watched = reply.get();
    const qint64 limit = sizeLimit_;
    const auto checkSize = [watched, limit, &tooLarge](qint64 received, qint64) {
        if (received > limit) {
            tooLarge = true;
            watched->abort();
        }
    };
    QObject::connect(watched, &QNetworkReply::downloadProgress, watched, checkSize);
    // The transfer time-out only notices silence; a server that trickles its
    // answer byte by byte is cut off here.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, watched, &QNetworkReply::abort);
    deadline.start(timeout_);
    co_await replyFinished(reply.get());
    const std::optional<int> status = httpStatus(*reply);
    // A refused redirect, one redirect too many and an abort by the deadline all show up as a
    // reply error.
    if (tooLarge || reply->error() != QNetworkReply::NoError || status != 200)
        co_return std::nullopt;
    const QByteArray body = reply->readAll();
    // Both size checks let the exact limit pass: with a limit of 65536, a body of 65536 bytes is
    // returned and one of 65537 is not.
    if (body.size() > sizeLimit_)
        co_return std::nullopt;
    co_return body;
}

}  // namespace fenro
