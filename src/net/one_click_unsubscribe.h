#pragma once

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <stdexcept>

namespace fenro {

// The list's server answered the unsubscribe request with an error status.
class UnsubscribeRefused : public std::runtime_error {
public:
    explicit UnsubscribeRefused(int status);

    int status() const { return status_; }

private:
    int status_;
};

// Sends the one request of RFC 8058 to `address` (an https address): a POST
// with the form body "List-Unsubscribe=One-Click", without cookies, without a
// referrer and without following redirects, so that nothing else is loaded
// and no other server learns of it. Completes on a 2xx answer; raises
// UnsubscribeRefused on any other status and NetworkException when no answer
// came.
QCoro::Task<> postOneClickUnsubscribe(QNetworkAccessManager& network, QUrl address);

}  // namespace fenro
