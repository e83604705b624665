/*
 * Records the HTTPS requests that reach a local port and answers them with a fixed status. The
 * constructor loads the certificate and key and then listens; serve() gathers a connection's bytes
 * until completeRequest() sees a whole request, stores it and closes the connection. It all runs
 * from signals, so nothing is recorded unless the thread that made the server runs its event loop.
 */
#include "support/recording_https_server.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

#include <gtest/gtest.h>

#include <memory>

namespace fenro::test {
namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened is a non-fatal failure: the test is marked as failed and the
    // caller goes on with empty bytes.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// The request in `buffer` once its head and its Content-Length of body are in.
std::optional<RecordedRequest> completeRequest(const QByteArray& buffer)
{
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> start = lines.first().trimmed().split(' ');
    RecordedRequest request{.method = start.value(0), .target = start.value(1)};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // A request without Content-Length counts as having no body. For "POST /hook HTTP/1.1" with
    // the single header "Content-Length: 5" and the body "hello", headEnd is 38, so the request is
    // whole at 38 + 4 + 5 = 47 bytes.
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    if (buffer.size() < headEnd + 4 + length)
        return std::nullopt;
    request.body = buffer.mid(headEnd + 4, length);
    return request;
}

}  // namespace

RecordingHttpsServer::RecordingHttpsServer(const QString& tlsFolder, int status) : status_(status)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(fileBytes(tlsFolder + QStringLiteral("/server.pem"))));
    configuration.setPrivateKey(QSslKey(fileBytes(tlsFolder + QStringLiteral("/server.key")), QSsl::Rsa));
    server_.setSslConfiguration(configuration);
    QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, &server_, [this] {
        // One signal can stand for several waiting connections, so the queue is emptied.
        while (auto* socket = qobject_cast<QSslSocket*>(server_.nextPendingConnection()))
            serve(socket);
    });
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
}

QUrl RecordingHttpsServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
}

void RecordingHttpsServer::serve(QSslSocket* socket)
{
    // One buffer per connection, kept alive by the readyRead handler, because a request may arrive
    // in pieces.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QIODevice::readyRead, socket, [this, socket, buffer] {
        buffer->append(socket->readAll());
        const auto request = completeRequest(*buffer);
        if (!request)
            return;
        requests_.push_back(*request);
        socket->write("HTTP/1.1 " + QByteArray::number(status_) + " Answer\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
    });
}

}  // namespace fenro::test
