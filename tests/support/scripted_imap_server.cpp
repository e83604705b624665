/*
 * Plays an IMAP server over TLS from a table of scripted answers. The constructor listens, moves
 * the object to its own thread and fills in default handlers; from there accept() greets a
 * connection, readLines() cuts its input into lines, and answer() logs each line, looks up a
 * handler and writes the reply. The test's thread may call on(), received() and connections()
 * meanwhile, so lock_ guards the data behind them.
 */
#include "support/scripted_imap_server.h"

#include "support/tls_identity.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

namespace fenro::test {

namespace {

QByteArray fileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QSslConfiguration serverTls()
{
    const TlsIdentity& identity = throwAwayLocalIdentity();
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(fileContent(identity.certificateChainFile)));
    tls.setPrivateKey(QSslKey(fileContent(identity.privateKeyFile), QSsl::Rsa));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    return tls;
}

// "a1 UID FETCH 1:* (UID)" -> tag "a1", name "UID FETCH", arguments "1:* (UID)".
struct CommandLine {
    QByteArray tag;
    QByteArray name;
    QByteArray arguments;
};

// value() gives empty bytes for a missing word, so a short line still parses. Names become upper
// case: "a2 uid move 3 Trash" gives tag "a2", name "UID MOVE" and arguments "3 Trash".
CommandLine parsed(const QByteArray& line)
{
    QByteArrayList words = line.split(' ');
    CommandLine command{.tag = words.value(0)};
    int argumentsFrom = 2;
    command.name = words.value(1).toUpper();
    if (command.name == "UID") {
        command.name += ' ' + words.value(2).toUpper();
        argumentsFrom = 3;
    }
    command.arguments = words.mid(argumentsFrom).join(' ');
    return command;
}

}  // namespace

ScriptedImapServer::ScriptedImapServer(QByteArray capabilities)
    : capabilities_("IMAP4rev1 " + std::move(capabilities)), server_(std::make_unique<QSslServer>())
{
    server_->setSslConfiguration(serverTls());
    server_->listen(QHostAddress::LocalHost, 0);
    // Read once, before the listener changes thread, so port() needs no lock.
    port_ = server_->serverPort();
    connect(server_.get(), &QSslServer::pendingConnectionAvailable, this, &ScriptedImapServer::accept);
    // The listener and every connection live on the server's own thread.
    thread_.start();
    moveToThread(&thread_);
    // The listener has no parent, so it does not move along with this object.
    server_->moveToThread(&thread_);
    on("CAPABILITY", "* CAPABILITY " + capabilities_ + "\r\n{tag} OK CAPABILITY completed\r\n");
    on("LOGIN", "{tag} OK [CAPABILITY " + capabilities_ + "] Logged in\r\n");
    on("NOOP", "{tag} OK NOOP completed\r\n");
    on("LOGOUT", "* BYE Logging out\r\n{tag} OK Logout completed\r\n");
    on("IDLE", "+ idling\r\n");
}

// Must run on a thread other than thread_, or the blocking call would wait for itself. The
// hand-over runs on thread_ because a QObject can only be pushed to another thread from the one it
// lives in; thread_ has to process that call before it is stopped.
ScriptedImapServer::~ScriptedImapServer()
{
    // Back to this thread, where the server and its sockets are destroyed.
    QMetaObject::invokeMethod(
        this,
        [this, home = QThread::currentThread()] {
            server_->close();
            for (QObject* child : children())
                delete child;
            server_->moveToThread(home);
            moveToThread(home);
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

// `command` has to match the name as parsed() builds it: upper case, with "UID" and its subcommand
// joined by one space.
void ScriptedImapServer::on(const QByteArray& command, Handler handler)
{
    const std::lock_guard<std::mutex> held(lock_);
    handlers_[command] = std::move(handler);
}

QByteArrayList ScriptedImapServer::received() const
{
    const std::lock_guard<std::mutex> held(lock_);
    return received_;
}

int ScriptedImapServer::connections() const
{
    const std::lock_guard<std::mutex> held(lock_);
    return connections_;
}

void ScriptedImapServer::on(const QByteArray& command, QByteArray answer)
{
    on(command, [answer = std::move(answer)](const QByteArray&) { return answer; });
}

int ScriptedImapServer::port() const
{
    return port_;
}

void ScriptedImapServer::accept()
{
    auto* socket = static_cast<QSslSocket*>(server_->nextPendingConnection());
    if (socket == nullptr)
        return;
    socket->setParent(this);
    {
        const std::lock_guard<std::mutex> held(lock_);
        ++connections_;
    }
    connect(socket, &QSslSocket::readyRead, this, [this, socket] { readLines(socket); });
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    socket->write("* OK [CAPABILITY " + capabilities_ + "] Scripted server ready\r\n");
}

void ScriptedImapServer::readLines(QSslSocket* socket)
{
    // The state check ends the loop once a reply has dropped the connection, so lines buffered
    // behind that command go unanswered. chopped(2) takes off the CRLF.
    while (socket->state() == QAbstractSocket::ConnectedState && socket->canReadLine())
        answer(socket, socket->readLine().chopped(2));
}

void ScriptedImapServer::answer(QSslSocket* socket, const QByteArray& line)
{
    std::unique_lock<std::mutex> held(lock_);
    // DONE carries no tag of its own, so it is completed with the tag kept from IDLE.
    if (line.toUpper() == "DONE") {
        received_ << line;
        socket->write(idleTag_ + " OK Idle completed\r\n");
        return;
    }
    const CommandLine command = parsed(line);
    received_ << (command.arguments.isEmpty() ? command.name : command.name + ' ' + command.arguments);
    if (command.name == "IDLE")
        idleTag_ = command.tag;
    const auto found = handlers_.find(command.name);
    const Handler handler = found == handlers_.end() ? Handler() : found->second;
    // The handler is a copy and runs unlocked, so it may call on() or received() without a
    // deadlock, even to replace its own entry.
    held.unlock();
    QByteArray reply = handler ? handler(command.arguments) : QByteArray("{tag} BAD Unknown command\r\n");
    const bool drop = reply.endsWith(dropConnection);
    reply.chop(drop ? dropConnection.size() : 0);
    socket->write(reply.replace("{tag}", command.tag));
    if (drop) {
        socket->flush();
        socket->disconnectFromHost();
    }
}

// Gives only the untagged line, such as * LIST (\HasNoChildren \Trash) "/" "Trash"; the scripted
// answer still needs its tagged completion.
QByteArray listLine(const QByteArray& name, const QByteArray& attributes, char delimiter)
{
    return "* LIST (\\HasNoChildren" + (attributes.isEmpty() ? QByteArray() : ' ' + attributes) + ") \"" + delimiter
           + "\" \"" + name + "\"\r\n";
}

// Leaves "{tag}" for answer() to fill in. selectAnswer(3, 7, 12) announces 3 messages, UIDVALIDITY
// 7 and next UID 12.
QByteArray selectAnswer(qint64 exists, qint64 uidValidity, qint64 uidNext)
{
    return "* FLAGS (\\Answered \\Flagged \\Deleted \\Seen \\Draft)\r\n* " + QByteArray::number(exists)
           + " EXISTS\r\n* 0 RECENT\r\n* OK [UIDVALIDITY " + QByteArray::number(uidValidity) + "] UIDs valid\r\n"
           + "* OK [UIDNEXT " + QByteArray::number(uidNext) + "] Predicted next UID\r\n"
           + "{tag} OK [READ-WRITE] Select completed\r\n";
}

}  // namespace fenro::test
