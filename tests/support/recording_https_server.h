#pragma once

#include <QByteArray>
#include <QHash>
#include <QSslServer>
#include <QString>
#include <QUrl>

#include <vector>

namespace fenro::test {

// One request as it reached the server.
struct RecordedRequest {
    QByteArray method{};
    QByteArray target{};
    // Header names in lower case.
    QHash<QByteArray, QByteArray> headers{};
    QByteArray body{};
};

// An HTTPS server on 127.0.0.1, on a free port, in the test's own event loop,
// with the test peers' certificate for 127.0.0.1: it records every request
// and answers each with `status` and an empty body.
class RecordingHttpsServer {
public:
    // `tlsFolder` holds the peers' server.pem and server.key.
    explicit RecordingHttpsServer(const QString& tlsFolder, int status = 200);

    QUrl url(const QString& path) const;
    const std::vector<RecordedRequest>& requests() const { return requests_; }

private:
    void serve(QSslSocket* socket);

    QSslServer server_;
    int status_;
    std::vector<RecordedRequest> requests_;
};

}  // namespace fenro::test
