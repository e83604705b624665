#include "support/scripted_line_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fenro::test {

namespace {

constexpr int acceptTimeoutMs = 30000;

bool sendAll(int socket, const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t written =
            ::send(socket, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (written <= 0)
            return false;
        sent += written;
    }
    return true;
}

}  // namespace

ScriptedLineServer::ScriptedLineServer(QByteArray greeting, std::function<QByteArray(const QByteArray&)> answer)
    : greeting_(std::move(greeting)), answer_(std::move(answer)), listener_(::socket(AF_INET, SOCK_STREAM, 0))
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
    ::listen(listener_, 1);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

ScriptedLineServer::~ScriptedLineServer()
{
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
}

QByteArrayList ScriptedLineServer::received() const
{
    const std::lock_guard lock(mutex_);
    return received_;
}

void ScriptedLineServer::serve()
{
    pollfd waiting{.fd = listener_, .events = POLLIN, .revents = 0};
    if (::poll(&waiting, 1, acceptTimeoutMs) <= 0 || !(waiting.revents & POLLIN))
        return;
    const int connection = ::accept(listener_, nullptr, nullptr);
    if (connection < 0)
        return;
    QByteArray pending;
    bool open = sendAll(connection, greeting_);
    char buffer[4096];
    while (open) {
        const ssize_t read = ::recv(connection, buffer, sizeof(buffer), 0);
        if (read <= 0)
            break;
        pending.append(buffer, read);
        qsizetype end = 0;
        while (open && (end = pending.indexOf("\r\n")) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 2);
            {
                const std::lock_guard lock(mutex_);
                received_.append(line);
            }
            const QByteArray reply = answer_(line);
            open = !reply.isEmpty() && sendAll(connection, reply);
        }
    }
    ::close(connection);
}

}  // namespace fenro::test
