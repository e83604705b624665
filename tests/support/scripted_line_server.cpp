/*
 * Plays a scripted peer for a single client, on a thread of its own. The constructor sets up a
 * loopback listener and starts the thread, where `serve` waits for the client, wraps its socket in
 * a `LineChannel` and hands that to `converse` for the greeting and the exchange. The lines read
 * are what both threads share, under `mutex_`.
 */
#include "support/scripted_line_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace fenro::test {

namespace {

constexpr int acceptTimeoutMs = 30000;

using TlsContext = std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)>;
using TlsSession = std::unique_ptr<SSL, decltype(&SSL_free)>;

}  // namespace

// One accepted connection, read and written as plain bytes or through TLS.
class LineChannel {
public:
    // The socket is borrowed: `serve` closes it after the channel is gone.
    explicit LineChannel(int socket) : socket_(socket) {}

    // Takes the TLS handshake as a server with `identity`; false when it fails.
    bool startTls(const TlsIdentity& identity)
    {
        context_.reset(SSL_CTX_new(TLS_server_method()));
        if (!context_
            || SSL_CTX_use_certificate_chain_file(context_.get(), identity.certificateChainFile.toLocal8Bit().constData())
                   != 1
            || SSL_CTX_use_PrivateKey_file(context_.get(), identity.privateKeyFile.toLocal8Bit().constData(),
                                           SSL_FILETYPE_PEM)
                   != 1)
            return false;
        // From here on a set session sends `receive` and `write` through TLS.
        session_.reset(SSL_new(context_.get()));
        return session_ && SSL_set_fd(session_.get(), socket_) == 1 && SSL_accept(session_.get()) == 1;
    }

    bool sendAll(const QByteArray& bytes)
    {
        qsizetype sent = 0;
        // One write may take only part of the bytes: of 10 with 4 taken, the next starts at offset
        // 4 with 6 left.
        while (sent < bytes.size()) {
            const qsizetype written = write(bytes.constData() + sent, bytes.size() - sent);
            if (written <= 0)
                return false;
            sent += written;
        }
        return true;
    }

    // What arrived next; nothing once the peer closed the connection.
    QByteArray receive()
    {
        char buffer[4096];
        const qsizetype read = session_ ? SSL_read(session_.get(), buffer, sizeof(buffer))
                                        : ::recv(socket_, buffer, sizeof(buffer), 0);
        // End of stream and errors both come back as an empty array, which ends the conversation.
        return read > 0 ? QByteArray(buffer, read) : QByteArray();
    }

private:
    qsizetype write(const char* bytes, qsizetype size)
    {
        if (session_)
            return SSL_write(session_.get(), bytes, static_cast<int>(size));
        // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE
        // and ending the test process.
        return ::send(socket_, bytes, static_cast<size_t>(size), MSG_NOSIGNAL);
    }

    int socket_;
    TlsContext context_{nullptr, SSL_CTX_free};
    TlsSession session_{nullptr, SSL_free};
};

ScriptedLineServer::ScriptedLineServer(QByteArray greeting, std::function<QByteArray(const QByteArray&)> answer,
                                       std::optional<TlsIdentity> tls)
    : greeting_(std::move(greeting)), answer_(std::move(answer)), tls_(std::move(tls)),
      listener_(::socket(AF_INET, SOCK_STREAM, 0))
{
    // The port stays zero, so the system picks a free one; `getsockname` then writes it back for
    // `port_`.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
    ::listen(listener_, 1);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, as `serve` uses the listener at once.
    thread_ = std::thread([this] { serve(); });
}

ScriptedLineServer::~ScriptedLineServer()
{
    ::shutdown(listener_, SHUT_RDWR);
    // Joined before the close, so the thread never works on a closed listener.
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
    {
        // The inner scope frees the TLS session before its socket is closed.
        LineChannel channel(connection);
        if (!tls_ || channel.startTls(*tls_))
            converse(channel);
    }
    ::close(connection);
}

void ScriptedLineServer::converse(LineChannel& channel)
{
    QByteArray pending;
    bool open = channel.sendAll(greeting_);
    while (open) {
        const QByteArray arrived = channel.receive();
        if (arrived.isEmpty())
            break;
        pending.append(arrived);
        qsizetype end = 0;
        // Bytes need not arrive line by line: "A\r\nB" yields "A" now, and "B" stays in `pending`
        // until its line end comes.
        while (open && (end = pending.indexOf("\r\n")) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 2);
            {
                // The lock is released before `answer_` runs, so an answer may call `received` and
                // already finds this line there.
                const std::lock_guard lock(mutex_);
                received_.append(line);
            }
            const QByteArray reply = answer_(line);
            open = !reply.isEmpty() && channel.sendAll(reply);
        }
    }
}

}  // namespace fenro::test
