#pragma once

#include <QNetworkReply>
#include <QString>

#include <stdexcept>

namespace fenro {

// A request that got no HTTP answer, or whose answer broke off: the server was
// unreachable, the connection failed, or the caller cancelled the request.
// Its text is the HTTP client's own description.
class NetworkException : public std::runtime_error {
public:
    NetworkException(QNetworkReply::NetworkError code, const QString& description);

    QNetworkReply::NetworkError code() const { return code_; }
    QString description() const { return QString::fromStdString(what()); }
    bool isCancellation() const { return code_ == QNetworkReply::OperationCanceledError; }

    // The failure of a finished reply.
    static NetworkException of(const QNetworkReply& reply);

private:
    QNetworkReply::NetworkError code_;
};

}  // namespace fenro
