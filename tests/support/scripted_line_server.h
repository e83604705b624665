#pragma once

#include "support/tls_identity.h"

#include <QByteArray>
#include <QByteArrayList>

#include <QString>

#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace fenro::test {

class LineChannel;

// A line server on 127.0.0.1 for one connection, on its own thread: it sends
// `greeting`, then answers every line it reads with what `answer` returns for
// it (sent in one write); an empty answer closes the connection. It speaks
// plain text, or TLS from the first byte when given an identity. For peers
// that misbehave in ways no real server in the test peers does.
class ScriptedLineServer {
public:
    ScriptedLineServer(QByteArray greeting, std::function<QByteArray(const QByteArray& line)> answer,
                       std::optional<TlsIdentity> tls = std::nullopt);
    ~ScriptedLineServer();
    ScriptedLineServer(const ScriptedLineServer&) = delete;
    ScriptedLineServer& operator=(const ScriptedLineServer&) = delete;

    int port() const { return port_; }
    // The lines read so far, without their line ends.
    QByteArrayList received() const;

private:
    void serve();
    void converse(LineChannel& channel);

    QByteArray greeting_;
    std::function<QByteArray(const QByteArray&)> answer_;
    std::optional<TlsIdentity> tls_;
    int listener_ = -1;
    int port_ = 0;
    mutable std::mutex mutex_;
    QByteArrayList received_;
    std::thread thread_;
};

}  // namespace fenro::test
