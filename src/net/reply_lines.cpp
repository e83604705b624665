/*
 * Lets coroutines wait on a QNetworkReply and read its body line by line. NextReplyProgress wakes
 * a coroutine at a signal of the reply, and the waiting functions then test the reply again, since
 * a signal only hints that something changed. The caller keeps the reply alive throughout.
 */
#include "net/reply_lines.h"

#include "net/network_exception.h"
#include "parsers/utf8_line_splitter.h"

#include <QNetworkReply>

#include <coroutine>

namespace fenro {

namespace {

// Resumes the awaiting coroutine at the reply's next sign of progress: new
// headers, new body bytes, or the end.
class NextReplyProgress {
public:
    explicit NextReplyProgress(QNetworkReply* reply)
        : reply_(reply)
    {
    }
    ~NextReplyProgress() { disconnectAll(); }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        // All three links are cut before resuming, since a second signal would resume a coroutine
        // that has moved on. Resuming can also destroy this awaiter, so nothing may use it
        // afterwards.
        auto resume = [this, waiting] {
            disconnectAll();
            waiting.resume();
        };
        connections_[0] = QObject::connect(reply_, &QNetworkReply::metaDataChanged, reply_, resume);
        connections_[1] = QObject::connect(reply_, &QNetworkReply::readyRead, reply_, resume);
        connections_[2] = QObject::connect(reply_, &QNetworkReply::finished, reply_, resume);
    }
    void await_resume() const noexcept {}

private:
    void disconnectAll()
    {
        for (auto& connection : connections_)
            QObject::disconnect(connection);
    }

    QNetworkReply* reply_;
    QMetaObject::Connection connections_[3];
};

}  // namespace

void ReplyDeleter::operator()(QNetworkReply* reply) const
{
    if (!reply->isFinished())
        reply->abort();
    // Deletion is deferred because the owner may let go inside a coroutine that the reply's own
    // signal resumed.
    reply->deleteLater();
}

std::optional<int> httpStatus(const QNetworkReply& reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return std::nullopt;
    return status.toInt();
}

QCoro::Task<> headersArrived(QNetworkReply* reply)
{
    while (!httpStatus(*reply) && !reply->isFinished())
        co_await NextReplyProgress(reply);
}

QCoro::Task<> replyFinished(QNetworkReply* reply)
{
    while (!reply->isFinished())
        co_await NextReplyProgress(reply);
}

QCoro::AsyncGenerator<QString> replyLines(QNetworkReply* reply)
{
    Utf8LineSplitter splitter;
    while (true) {
        while (reply->bytesAvailable() == 0 && !reply->isFinished())
            co_await NextReplyProgress(reply);
        // Noted before the bytes are taken: if the reply finishes while lines are being yielded,
        // another round collects what came in meanwhile.
        const bool ended = reply->isFinished();
        for (QString& line : splitter.push(reply->readAll()))
            co_yield line;
        if (ended && reply->bytesAvailable() == 0)
            break;
    }
    // Lines completed before the failure have been yielded by now; an unfinished last line is not.
    if (reply->error() != QNetworkReply::NoError)
        throw NetworkException::of(*reply);
    if (auto last = splitter.finish())
        co_yield *last;
}

}  // namespace fenro
