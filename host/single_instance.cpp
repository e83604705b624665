/*
 * Uses ownership of a session bus name to let one process per profile act as the running
 * application. Each process calls claim first; on false it calls handOver, which reaches Activate
 * in the owner and there emits activated. The destructor gives the name back.
 */
#include "single_instance.h"

#include <QCryptographicHash>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

#include <stdexcept>

namespace fenro {
namespace {

const QString objectPath = QStringLiteral("/io/github/fenro/Fenro");
// Must match the D-Bus Interface class info in the header, or the call in handOver finds no such
// method.
const QString interfaceName = QStringLiteral("io.github.fenro.Fenro.Instance");
// The owner answers at once; a hung owner must not keep the second launch waiting long.
constexpr int handOverTimeoutMs = 10000;

}  // namespace

SingleInstance::SingleInstance(QDBusConnection bus, const QString& profileFolder, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), name_(busNameFor(profileFolder))
{
}

SingleInstance::~SingleInstance()
{
    // Without ownership there is nothing to release: a claim that failed to get the name has
    // already withdrawn its object.
    if (owner_) {
        bus_.unregisterObject(objectPath);
        bus_.unregisterService(name_);
    }
}

QString SingleInstance::busNameFor(const QString& profileFolder)
{
    // Bus name elements are letters, digits and underscores: the folder's
    // path enters as a hash.
    const QByteArray digest = QCryptographicHash::hash(profileFolder.toUtf8(), QCryptographicHash::Sha256);
    // An element of a bus name may not begin with a digit, which a hash can, hence the prefix. The
    // path is hashed as spelled, so "/a" and "/a/" give different names.
    return QStringLiteral("io.github.fenro.Fenro.Profile_") + QString::fromLatin1(digest.toHex().left(24));
}

bool SingleInstance::claim()
{
    if (!bus_.isConnected())
        throw std::runtime_error("The session bus is not available.");
    // The object goes up before the name, so a process that finds the name owned also finds an
    // object to call.
    if (!bus_.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots))
        throw std::runtime_error("The application's bus object cannot be registered.");
    // Without queueing, a taken name is answered at once and this process does not inherit it
    // later.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus_.interface()->registerService(
        name_, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        owner_ = true;
        return true;
    }
    bus_.unregisterObject(objectPath);
    // The owner may have gone since the refusal; false is returned only while there is someone to
    // hand over to.
    if (!bus_.interface()->isServiceRegistered(name_))
        throw std::runtime_error("The profile's bus name can neither be owned nor reached.");
    return false;
}

void SingleInstance::handOver(const QString& link) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(name_, objectPath, interfaceName, QStringLiteral("Activate"));
    call << link;
    // Blocks for up to 10 seconds; a timeout yields an error message, not a reply, and so raises
    // below.
    const QDBusMessage answer = bus_.call(call, QDBus::Block, handOverTimeoutMs);
    if (answer.type() != QDBusMessage::ReplyMessage)
        throw std::runtime_error("The running Fenro of this profile did not answer.");
}

void SingleInstance::Activate(const QString& link)
{
    emit activated(link);
}

}  // namespace fenro
