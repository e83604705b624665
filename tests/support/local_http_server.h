#pragma once

#include <QString>
#include <httplib.h>

#include <thread>

namespace fenro::test {

// An HTTP server on 127.0.0.1 in the test's own process, on a free port.
// Register handlers on `routes()`, then `start()`. Handlers run on the
// server's threads.
class LocalHttpServer {
public:
    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    httplib::Server& routes() { return server_; }
    void start();
    QString url() const;

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens.
int unusedLocalPort();

}  // namespace fenro::test
