#pragma once

#include <httplib.h>

#include <cstddef>

namespace fenro::platform_server {

// An HTTP server that reads at most `maxHeaderLines` header lines and
// `maxHeadBytes` bytes of request line and headers; a longer head is refused
// (431) before it can grow the process. Each connection carries one request,
// so every request head is counted.
class BoundedServer final : public httplib::Server {
public:
    static constexpr std::size_t maxHeaderLines = 100;
    static constexpr std::size_t maxHeadBytes = 64 * 1024;

    BoundedServer();

private:
    bool process_and_close_socket(socket_t sock) override;
};

// Whether the request this thread is answering was refused for its head;
// the error handler answers 431 then.
bool requestHeadTooLarge();

}  // namespace fenro::platform_server
