/*
 * Each request the manager handles is sorted by its URL: local ones go on to Qt's own
 * implementation, the rest get a reply that is born failed. Callers get an ordinary QNetworkReply
 * either way and hear of the refusal through its usual signals.
 */
#include "ui/app/local_only_network_factory.h"

#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace fenro {
namespace {

bool isLocal(const QUrl& url)
{
    // A file URL that carries a host can name a network share, which the system would open over
    // the network, so the host must be empty.
    return url.scheme() == QLatin1String("qrc") || (url.isLocalFile() && url.host().isEmpty());
}

// A reply that has already failed; it reports so once the caller has
// connected to it, as a real reply would.
class RefusedReply final : public QNetworkReply {
public:
    RefusedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request, QObject* parent)
        : QNetworkReply(parent)
    {
        setOperation(operation);
        setRequest(request);
        setUrl(request.url());
        setError(ContentAccessDenied, QStringLiteral("Remote content is not loaded."));
        open(QIODevice::ReadOnly);
        setFinished(true);
        // Queued, because nobody can be connected to the signals while the constructor still runs;
        // with the reply as context, the call is dropped if the reply is deleted first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                emit errorOccurred(ContentAccessDenied);
                emit finished();
            },
            Qt::QueuedConnection);
    }

    void abort() override {}
    qint64 bytesAvailable() const override { return 0; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
};

class LocalOnlyNetworkAccessManager final : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice* outgoingData) override
    {
        if (isLocal(request.url()))
            return QNetworkAccessManager::createRequest(operation, request, outgoingData);
        return new RefusedReply(operation, request, this);
    }
};

}  // namespace

QNetworkAccessManager* LocalOnlyNetworkFactory::create(QObject* parent)
{
    return new LocalOnlyNetworkAccessManager(parent);
}

}  // namespace fenro
