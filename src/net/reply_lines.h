#pragma once

#include <QCoro/QCoroAsyncGenerator>
#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class QNetworkReply;

namespace fenro {

// Owns a reply; destroying it aborts the request if it is still running.
struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const;
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

// The HTTP status of a reply whose headers have arrived.
std::optional<int> httpStatus(const QNetworkReply& reply);

// Waits until the reply's status line and headers are in, or it has finished.
QCoro::Task<> headersArrived(QNetworkReply* reply);
// Waits until the reply has finished.
QCoro::Task<> replyFinished(QNetworkReply* reply);

// The lines of the reply's body (strict UTF-8, split at LF, CR or CRLF), each
// yielded as soon as its bytes have arrived. A transport failure while the
// body is read raises NetworkException. The reply must outlive the generator.
QCoro::AsyncGenerator<QString> replyLines(QNetworkReply* reply);

}  // namespace fenro
