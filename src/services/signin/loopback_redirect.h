#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QUrlQuery>

#include <optional>

class QTcpSocket;

namespace fenro {

// The receiving end of a browser sign-in (RFC 8252): a one-time HTTP listener
// on 127.0.0.1 at a free port, which the authorization server redirects the
// browser to. Only an answer carrying the expected state is taken; anything
// else is turned away and the wait goes on.
class LoopbackRedirect final : public QObject {
    Q_OBJECT

public:
    // Starts listening; raises OAuthSignInException when no port is free.
    explicit LoopbackRedirect(QString expectedState);

    // "http://127.0.0.1:<port>/"
    QString redirectUri() const;
    // Ends the wait: `code` then raises OAuthSignInException with `reason`.
    void giveUp(QString reason);
    // Waits for the browser; returns the authorization code, or raises
    // OAuthSignInException when the server refused or the wait was given up.
    QCoro::Task<QString> code();

signals:
    void settled();

private:
    void accept();
    void read(QTcpSocket* socket);
    // What to tell the browser about the redirect in `target`.
    QByteArray answer(const QByteArray& target);
    void settle(std::optional<QString> code, QString failure);

    QTcpServer server_;
    QString expectedState_;
    bool settled_ = false;
    std::optional<QString> code_;
    QString failure_;
};

}  // namespace fenro
