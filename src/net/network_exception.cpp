/*
 * Copies a reply's error code and text into an exception, which stays valid after the reply is
 * deleted.
 */
#include "net/network_exception.h"

namespace fenro {

NetworkException::NetworkException(QNetworkReply::NetworkError code, const QString& description)
    : std::runtime_error(description.toStdString())
    , code_(code)
{
}

NetworkException NetworkException::of(const QNetworkReply& reply)
{
    return NetworkException(reply.error(), reply.errorString());
}

}  // namespace fenro
