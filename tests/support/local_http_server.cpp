/*
 * Binds an HTTP server to a free loopback port on construction, serves it from a background thread
 * once started, and separately finds a port with nothing listening on it.
 */
#include "support/local_http_server.h"

#include <QHostAddress>
#include <QTcpServer>

#include <chrono>
#include <stdexcept>

namespace fenro::test {

LocalHttpServer::LocalHttpServer()
    : port_(server_.bind_to_any_port("127.0.0.1"))
{
    if (port_ <= 0)
        throw std::runtime_error("LocalHttpServer: no free port on 127.0.0.1");
}

LocalHttpServer::~LocalHttpServer()
{
    // listen_after_bind() keeps its thread busy until the server stops, so stop() must come before
    // join(). Without a start() there is no thread to join.
    server_.stop();
    if (thread_.joinable())
        thread_.join();
}

void LocalHttpServer::start()
{
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

QString LocalHttpServer::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

int unusedLocalPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("unusedLocalPort: cannot bind 127.0.0.1");
    const int port = probe.serverPort();
    probe.close();
    return port;
}

}  // namespace fenro::test
