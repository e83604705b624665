#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

namespace fenro {

// Fetches mail autoconfig documents over verified HTTPS only: a redirect to
// plain HTTP is refused, a document larger than `sizeLimit` is cut off, and
// the whole exchange is limited to `timeout`.
class AutoconfigClient {
public:
    AutoconfigClient(std::chrono::milliseconds timeout, qint64 sizeLimit);
    ~AutoconfigClient();

    // The document at `url`; none for anything but a complete 200 answer
    // within the limits.
    QCoro::Task<std::optional<QByteArray>> fetch(QUrl url);

private:
    std::chrono::milliseconds timeout_;
    qint64 sizeLimit_;
    std::unique_ptr<QNetworkAccessManager> network_;
};

}  // namespace fenro
