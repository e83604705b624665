#include "core/native/secret_service_reader.h"

#include "core/native/secret_session_cipher.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMap>

#include <memory>
#include <mutex>

#include <openssl/crypto.h>

namespace fenro {

// A secret as the Secret Service sends it: (oayays).
struct SecretServiceSecret {
    QDBusObjectPath session{};
    QByteArray parameters{};
    QByteArray value{};
    QString contentType{};
};

}  // namespace fenro

Q_DECLARE_METATYPE(fenro::SecretServiceSecret)

namespace fenro {

// Only the demarshalling is used; the secret is never sent.
static QDBusArgument& operator<<(QDBusArgument& argument, const SecretServiceSecret& secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

static const QDBusArgument& operator>>(const QDBusArgument& argument, SecretServiceSecret& secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

namespace {

using Attributes = QMap<QString, QString>;

const QString secretsName = QStringLiteral("org.freedesktop.secrets");
const QString secretsPath = QStringLiteral("/org/freedesktop/secrets");
const QString sessionAlgorithm = QStringLiteral("dh-ietf1024-sha256-aes128-cbc-pkcs7");

void registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<SecretServiceSecret>();
        qDBusRegisterMetaType<Attributes>();
        return true;
    }();
    Q_UNUSED(registered);
}

QDBusMessage callOn(const QString& path, const QString& interface, const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(secretsName, path, interface, method);
    call.setArguments(arguments);
    return call;
}

// The reply's arguments, or none for an error or a reply of another shape.
QCoro::Task<std::optional<QVariantList>> replyTo(QDBusConnection bus, QDBusMessage call, qsizetype expected)
{
    QDBusPendingCall pending = bus.asyncCall(call);
    co_await pending;
    const QDBusMessage reply = pending.reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != expected)
        co_return std::nullopt;
    co_return reply.arguments();
}

// An encrypted session with the service and its key. One serves every read
// of the process: opening one costs a Diffie-Hellman exchange on both sides.
// The service ends it when the process leaves the bus.
struct SecretSession {
    QDBusObjectPath path;
    std::unique_ptr<SecretSessionCipher> cipher;
};

// The kept session. Never destroyed: OpenSSL cleans up at exit before static
// objects are destroyed, so the session's key must not be freed then.
struct KeptSession {
    std::mutex mutex;
    std::shared_ptr<const SecretSession> session;
};

KeptSession& keptSession()
{
    static auto* const kept = new KeptSession;
    return *kept;
}

std::shared_ptr<const SecretSession> kept()
{
    KeptSession& kept = keptSession();
    const std::lock_guard lock(kept.mutex);
    return kept.session;
}

void keep(std::shared_ptr<const SecretSession> session)
{
    KeptSession& kept = keptSession();
    const std::lock_guard lock(kept.mutex);
    kept.session = std::move(session);
}

// A session that failed is dropped, so that the next read opens another.
void forget(const std::shared_ptr<const SecretSession>& session)
{
    KeptSession& kept = keptSession();
    const std::lock_guard lock(kept.mutex);
    if (kept.session == session)
        kept.session.reset();
}

// The kept session, or a new one; none when the service refuses it.
QCoro::Task<std::shared_ptr<const SecretSession>> openedSession(QDBusConnection bus)
{
    if (std::shared_ptr<const SecretSession> session = kept())
        co_return session;
    std::unique_ptr<SecretSessionCipher> cipher = SecretSessionCipher::create();
    if (!cipher)
        co_return std::shared_ptr<const SecretSession>();
    // Calls are made before they are awaited: GCC 12 cannot keep a braced
    // argument list alive across co_await.
    const QDBusMessage open =
        callOn(secretsPath, QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("OpenSession"),
               QVariantList{sessionAlgorithm, QVariant::fromValue(QDBusVariant(cipher->publicKey()))});
    const std::optional<QVariantList> opened = co_await replyTo(bus, open, 2);
    if (!opened || !cipher->agree(opened->at(0).value<QDBusVariant>().variant().toByteArray()))
        co_return std::shared_ptr<const SecretSession>();
    auto session = std::make_shared<const SecretSession>(
        SecretSession{opened->at(1).value<QDBusObjectPath>(), std::move(cipher)});
    keep(session);
    co_return session;
}

// The one unlocked item with these attributes; none when there is none or
// there are several.
QCoro::Task<std::optional<QDBusObjectPath>> unlockedItem(QDBusConnection bus, Attributes attributes)
{
    const QDBusMessage search = callOn(secretsPath, QStringLiteral("org.freedesktop.Secret.Service"),
                                       QStringLiteral("SearchItems"), QVariantList{QVariant::fromValue(attributes)});
    const std::optional<QVariantList> found = co_await replyTo(bus, search, 2);
    const auto unlocked = found ? qdbus_cast<QList<QDBusObjectPath>>(found->at(0)) : QList<QDBusObjectPath>{};
    if (unlocked.size() != 1)
        co_return std::nullopt;
    co_return unlocked.front();
}

// The item's secret, decrypted with the session's key.
QCoro::Task<std::optional<QString>> itemSecret(QDBusConnection bus, QDBusObjectPath item,
                                              std::shared_ptr<const SecretSession> session)
{
    const QDBusMessage get = callOn(item.path(), QStringLiteral("org.freedesktop.Secret.Item"),
                                    QStringLiteral("GetSecret"), QVariantList{QVariant::fromValue(session->path)});
    const std::optional<QVariantList> sent = co_await replyTo(bus, get, 1);
    const auto secret = sent ? qdbus_cast<SecretServiceSecret>(sent->at(0)) : SecretServiceSecret{};
    std::optional<QByteArray> plain = session->cipher->decrypt(secret.parameters, secret.value);
    if (!plain)
        co_return std::nullopt;
    QString text = QString::fromUtf8(*plain);
    OPENSSL_cleanse(plain->data(), static_cast<std::size_t>(plain->size()));
    co_return text;
}

// The attributes of an item, locked or not: they are not secret.
QCoro::Task<std::optional<Attributes>> itemAttributes(QDBusConnection bus, QDBusObjectPath item)
{
    const QDBusMessage get =
        callOn(item.path(), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
               QVariantList{QStringLiteral("org.freedesktop.Secret.Item"), QStringLiteral("Attributes")});
    const std::optional<QVariantList> sent = co_await replyTo(bus, get, 1);
    if (!sent)
        co_return std::nullopt;
    co_return qdbus_cast<Attributes>(sent->at(0).value<QDBusVariant>().variant());
}

}  // namespace

QCoro::Task<std::optional<QStringList>> secretKeysOf(QString service)
{
    registerTypes();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return std::nullopt;
    Attributes attributes;
    attributes.insert(QStringLiteral("server"), service);
    const QDBusMessage search = callOn(secretsPath, QStringLiteral("org.freedesktop.Secret.Service"),
                                       QStringLiteral("SearchItems"), QVariantList{QVariant::fromValue(attributes)});
    const std::optional<QVariantList> found = co_await replyTo(bus, search, 2);
    if (!found)
        co_return std::nullopt;
    QList<QDBusObjectPath> items = qdbus_cast<QList<QDBusObjectPath>>(found->at(0));
    items += qdbus_cast<QList<QDBusObjectPath>>(found->at(1));
    QStringList keys;
    for (const QDBusObjectPath& item : items) {
        const std::optional<Attributes> itemAttributesRead = co_await itemAttributes(bus, item);
        if (!itemAttributesRead)
            co_return std::nullopt;
        const QString key = itemAttributesRead->value(QStringLiteral("user"));
        if (!key.isEmpty() && !keys.contains(key))
            keys.append(key);
    }
    co_return keys;
}

QCoro::Task<std::optional<QString>> readUnlockedSecret(QString service, QString key)
{
    registerTypes();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return std::nullopt;
    Attributes attributes;
    attributes.insert(QStringLiteral("server"), service);
    attributes.insert(QStringLiteral("user"), key);
    attributes.insert(QStringLiteral("type"), QStringLiteral("plaintext"));
    const std::optional<QDBusObjectPath> item = co_await unlockedItem(bus, attributes);
    if (!item)
        co_return std::nullopt;
    const std::shared_ptr<const SecretSession> session = co_await openedSession(bus);
    if (!session)
        co_return std::nullopt;
    std::optional<QString> secret = co_await itemSecret(bus, *item, session);
    if (!secret)
        forget(session);
    co_return secret;
}

}  // namespace fenro
