/*
 * Replaces httplib's handling of an accepted socket with a stream that limits the size of the
 * request head. process_and_close_socket wraps the socket in a BoundedHeadStream and lets httplib
 * parse one request from it. If a limit is passed, the stream fails the read and sets a
 * thread-local flag, which requestHeadTooLarge reports to the error handler on the same thread.
 */
#include "bounded_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>

namespace fenro::platform_server {

namespace {

constexpr int readTimeoutMs = 5000;
constexpr int writeTimeoutMs = 5000;

// Per thread, because several connections may be handled at once, each by its own worker.
thread_local bool headTooLarge = false;

void addressOf(const sockaddr_storage& address, std::string& ip, int& port)
{
    // Zero-filled, so an address family other than IPv4 or IPv6 yields an empty ip and leaves the
    // port as it was.
    std::array<char, INET6_ADDRSTRLEN> text{};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text.data(), text.size());
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text.data(), text.size());
        port = ntohs(v6.sin6_port);
    }
    ip = text.data();
}

bool waitFor(socket_t sock, short events, int timeoutMs)
{
    pollfd request{.fd = sock, .events = events, .revents = 0};
    // A timeout (0) and a poll error (-1) both give false. A hang-up counts as ready, so that the
    // following recv can see the end of the stream.
    return poll(&request, 1, timeoutMs) > 0 && (request.revents & (events | POLLHUP)) != 0;
}

// A socket stream that counts the request head as the parser reads it, and
// fails the read that passes either limit.
class BoundedHeadStream final : public httplib::Stream {
public:
    explicit BoundedHeadStream(socket_t sock) : sock_(sock) {}

    // Buffered bytes come first: they have left the socket, so poll would not report them.
    bool is_readable() const override { return begin_ < end_ || waitFor(sock_, POLLIN, readTimeoutMs); }
    bool is_writable() const override { return waitFor(sock_, POLLOUT, writeTimeoutMs); }

    ssize_t read(char* ptr, size_t size) override
    {
        // Hands out at most what is buffered, which may be less than asked for. After the head has
        // ended, body bytes pass uncounted.
        if (begin_ == end_ && !fill())
            return -1;
        size_t given = 0;
        while (given < size && begin_ < end_) {
            const char byte = buffer_[begin_++];
            if (inHead_ && !countHeadByte(byte)) {
                headTooLarge = true;
                return -1;
            }
            ptr[given++] = byte;
        }
        return static_cast<ssize_t>(given);
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
        // MSG_NOSIGNAL turns writing to a closed connection into an error instead of a SIGPIPE
        // that would end the process.
        return send(sock_, ptr, size, MSG_NOSIGNAL);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (getpeername(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            addressOf(address, ip, port);
    }

    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (getsockname(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            addressOf(address, ip, port);
    }

    socket_t socket() const override { return sock_; }

private:
    bool fill()
    {
        if (!is_readable())
            return false;
        // Overwrites the buffer, so fill may run only when everything in it has been consumed.
        const ssize_t received = recv(sock_, buffer_.data(), buffer_.size(), 0);
        if (received <= 0)
            return false;
        begin_ = 0;
        end_ = static_cast<size_t>(received);
        return true;
    }

    // False once the head passes a limit; the empty line ends the head.
    bool countHeadByte(char byte)
    {
        ++headBytes_;
        if (byte == '\n') {
            // Carriage returns do not add to the length, so "\r\n" and "\n" both count as empty.
            // "GET / HTTP/1.1\r\nHost: x\r\n\r\n" ends with lines_ at 2.
            if (lineLength_ == 0)
                inHead_ = false;
            else
                ++lines_;
            lineLength_ = 0;
        } else if (byte != '\r') {
            ++lineLength_;
        }
        // The request line is one of the lines.
        return headBytes_ <= BoundedServer::maxHeadBytes && lines_ <= BoundedServer::maxHeaderLines + 1;
    }

    socket_t sock_;
    std::array<char, 4096> buffer_{};
    size_t begin_ = 0;
    size_t end_ = 0;
    bool inHead_ = true;
    size_t headBytes_ = 0;
    size_t lines_ = 0;
    size_t lineLength_ = 0;
};

}  // namespace

BoundedServer::BoundedServer()
{
    set_keep_alive_max_count(1);
}

bool BoundedServer::process_and_close_socket(socket_t sock)
{
    // Worker threads are reused, so the flag of an earlier connection must be cleared first.
    headTooLarge = false;
    bool closed = false;
    bool answered = false;
    {
        BoundedHeadStream stream(sock);
        // The true asks httplib to close after this request, matching the keep-alive count of 1;
        // the socket itself is closed below.
        answered = process_request(stream, true, closed, nullptr);
    }
    shutdown(sock, SHUT_RDWR);
    close(sock);
    return answered;
}

bool requestHeadTooLarge()
{
    return headTooLarge;
}

}  // namespace fenro::platform_server
