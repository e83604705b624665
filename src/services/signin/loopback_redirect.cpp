/*
 * Receives the browser redirect that ends a sign-in and turns it into an authorization code or a
 * failure. Each accepted socket gathers its request head in read, which passes the target of a GET
 * to answer; a redirect with the expected state settles the wait. Browser answers and giveUp both
 * end in settle, where the first outcome wins and later ones are dropped. The coroutine in code
 * wakes on the settled signal and reads the stored result.
 */
#include "services/signin/loopback_redirect.h"

#include "services/signin/oauth_sign_in_exception.h"

#include <QCoro/QCoroSignal>
#include <QHostAddress>
#include <QTcpSocket>
#include <QUrl>

namespace fenro {

namespace {

// A browser's request head is small; anything larger is not a redirect.
constexpr qsizetype maximumRequestHead = 16 * 1024;

QByteArray page(const char* status, const QString& message)
{
    const QByteArray body = "<!doctype html><html><head><meta charset=\"utf-8\"><title>Fenro</title></head><body><p>"
                            + message.toHtmlEscaped().toUtf8() + "</p></body></html>";
    // The length is taken from the encoded body, in bytes, so a message with non-ASCII text is
    // still framed correctly.
    return QByteArray("HTTP/1.1 ") + status
           + "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nConnection: close\r\nContent-Length: "
           + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// The request target of a GET request head, or none.
std::optional<QByteArray> getTarget(const QByteArray& head)
{
    // "GET /?code=a&state=b HTTP/1.1" splits into three parts and yields "/?code=a&state=b".
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    if (requestLine.size() != 3 || requestLine[0] != "GET")
        return std::nullopt;
    return requestLine[1];
}

}  // namespace

LoopbackRedirect::LoopbackRedirect(QString expectedState)
    : expectedState_(std::move(expectedState))
{
    // Port 0 lets the system pick a free port, which redirectUri reads back from the server.
    if (!server_.listen(QHostAddress::LocalHost, 0))
        throw OAuthSignInException(QStringLiteral("Could not wait for the browser: ") + server_.errorString());
    connect(&server_, &QTcpServer::newConnection, this, &LoopbackRedirect::accept);
}

QString LoopbackRedirect::redirectUri() const
{
    // settle closes the server, after which serverPort returns 0, so the URI must be taken while
    // the wait is still open.
    return QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort());
}

void LoopbackRedirect::giveUp(QString reason)
{
    settle(std::nullopt, std::move(reason));
}

QCoro::Task<QString> LoopbackRedirect::code()
{
    // An outcome that came before this call is used at once, since its signal may already have
    // gone.
    if (!settled_)
        co_await qCoro(this, &LoopbackRedirect::settled);
    if (!code_)
        throw OAuthSignInException(failure_);
    co_return QString(*code_);
}

void LoopbackRedirect::accept()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void LoopbackRedirect::read(QTcpSocket* socket)
{
    // A head can arrive in pieces, so the bytes so far are kept as a property of the socket until
    // the blank line is found. At 16384 bytes without one it still waits; at 16385 it answers 400.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0 && head.size() <= maximumRequestHead) {
        socket->setProperty("head", head);
        return;
    }
    const auto target = end < 0 ? std::nullopt : getTarget(head.left(end));
    socket->write(target ? answer(*target) : page("400 Bad Request", QStringLiteral("This is not a sign-in answer.")));
    // Bytes still waiting to be written are sent before the socket closes; its disconnected signal
    // then deletes it.
    socket->disconnectFromHost();
}

QByteArray LoopbackRedirect::answer(const QByteArray& target)
{
    const QUrl url(QString::fromLatin1(target), QUrl::StrictMode);
    if (url.path() != QLatin1String("/"))
        return page("404 Not Found", QStringLiteral("Nothing here."));
    const QUrlQuery query(url);
    if (settled_ || query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != expectedState_)
        return page("400 Bad Request", QStringLiteral("This sign-in answer was not expected. Return to Fenro and try again."));
    const QString error = query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (!error.isEmpty() || code.isEmpty()) {
        settle(std::nullopt, QStringLiteral("The sign-in was not completed in the browser (%1).")
                                 .arg(error.isEmpty() ? QStringLiteral("no code") : error));
        return page("200 OK", QStringLiteral("The sign-in was cancelled. You can close this window."));
    }
    settle(code, QString());
    return page("200 OK", QStringLiteral("You are signed in. You can close this window and return to Fenro."));
}

void LoopbackRedirect::settle(std::optional<QString> code, QString failure)
{
    if (settled_)
        return;
    settled_ = true;
    code_ = std::move(code);
    failure_ = std::move(failure);
    // Only the listening stops here; a socket already accepted stays open, so the browser still
    // gets its page.
    server_.close();
    // Queued, so that the waiting sign-in resumes after the browser has had
    // its answer, never inside this listener's own handlers.
    QMetaObject::invokeMethod(this, &LoopbackRedirect::settled, Qt::QueuedConnection);
}

}  // namespace fenro
