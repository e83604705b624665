#pragma once

#include <QObject>

#include <memory>

class QNetworkReply;

namespace fenro {

namespace detail {
class CancelSignal : public QObject {
    Q_OBJECT
public:
    bool cancelled = false;
signals:
    void fired();
};
}  // namespace detail

// Lets a caller abort the requests it started. Copies share one state:
// cancelling any copy aborts every request linked to it.
class CancelToken {
public:
    CancelToken();

    void cancel() const;
    bool isCancelled() const;

    // Aborts `reply` when the token is cancelled, at once when it already is.
    void abortOnCancel(QNetworkReply* reply) const;

private:
    std::shared_ptr<detail::CancelSignal> signal_;
};

}  // namespace fenro
