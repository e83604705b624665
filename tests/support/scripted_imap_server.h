#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QObject>
#include <QString>
#include <QThread>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

class QSslServer;
class QSslSocket;

namespace fenro::test {

// An IMAP4rev1 server on 127.0.0.1 over implicit TLS, with a throw-away
// certificate the process trusts (throwAwayLocalIdentity), that answers each command as the test scripts it: for server
// behaviour the Dovecot peers do not show (no MOVE, a NO to UID MOVE, no
// special-use mailboxes, a UIDVALIDITY that changed, a connection dropped
// mid-FETCH, an IDLE that never reports anything). It serves on a thread of
// its own, so a client may block on the test's thread; handlers run there.
class ScriptedImapServer : public QObject {
public:
    // The answer to one command, given its arguments: untagged lines and the
    // tagged completion, each ending in CRLF, with "{tag}" where the
    // command's tag goes. `dropConnection` closes the connection after the
    // answer is sent.
    using Handler = std::function<QByteArray(const QByteArray& arguments)>;
    static inline const QByteArray dropConnection = QByteArrayLiteral("{drop}");

    // `capabilities` as the CAPABILITY answer lists them after IMAP4rev1
    // ("UIDPLUS MOVE IDLE"). LOGIN, CAPABILITY, NOOP and LOGOUT are answered
    // from the start; IDLE is answered with a continuation and completed
    // when the client sends DONE. Any other command not scripted gets BAD.
    explicit ScriptedImapServer(QByteArray capabilities);
    ~ScriptedImapServer() override;

    // Answers every command named `command` ("SELECT", "UID FETCH") with
    // `handler`.
    void on(const QByteArray& command, Handler handler);
    // The same answer every time.
    void on(const QByteArray& command, QByteArray answer);

    int port() const;
    // The command lines received so far, without their tags ("UID MOVE 3
    // Trash"), including "DONE".
    QByteArrayList received() const;
    // How many connections were accepted.
    int connections() const;

private:
    void accept();
    void readLines(QSslSocket* socket);
    void answer(QSslSocket* socket, const QByteArray& line);

    QByteArray capabilities_;
    QThread thread_;
    std::unique_ptr<QSslServer> server_;
    int port_ = 0;
    mutable std::mutex lock_;
    std::map<QByteArray, Handler> handlers_;
    QByteArrayList received_;
    QByteArray idleTag_;
    int connections_ = 0;
};

// A LIST answer line for one mailbox with its attributes ("\\Trash").
QByteArray listLine(const QByteArray& name, const QByteArray& attributes = {}, char delimiter = '/');
// A SELECT answer for a mailbox of `exists` messages.
QByteArray selectAnswer(qint64 exists, qint64 uidValidity, qint64 uidNext);

}  // namespace fenro::test
