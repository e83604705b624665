#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <functional>
#include <mutex>
#include <thread>

namespace fenro::test {

// A plain-text server on 127.0.0.1 for one connection, on its own thread:
// it sends `greeting`, then answers every line it reads with what `answer`
// returns for it (sent in one write); an empty answer closes the connection.
// For peers that misbehave in ways no real server in the test peers does.
class ScriptedLineServer {
public:
    ScriptedLineServer(QByteArray greeting, std::function<QByteArray(const QByteArray& line)> answer);
    ~ScriptedLineServer();
    ScriptedLineServer(const ScriptedLineServer&) = delete;
    ScriptedLineServer& operator=(const ScriptedLineServer&) = delete;

    int port() const { return port_; }
    // The lines read so far, without their line ends.
    QByteArrayList received() const;

private:
    void serve();

    QByteArray greeting_;
    std::function<QByteArray(const QByteArray&)> answer_;
    int listener_ = -1;
    int port_ = 0;
    mutable std::mutex mutex_;
    QByteArrayList received_;
    std::thread thread_;
};

}  // namespace fenro::test
