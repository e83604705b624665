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

// The item's secret, decrypted; none unless exactly one unlocked item matches.
QCoro::Task<std::optional<QString>> itemSecret(QDBusConnection bus, Attributes attributes, QDBusObjectPath session,
                                              const SecretSessionCipher& cipher)
{
    // Calls are made before they are awaited: GCC 12 cannot keep a braced
    // argument list alive across co_await.
    const QDBusMessage search = callOn(secretsPath, QStringLiteral("org.freedesktop.Secret.Service"),
                                       QStringLiteral("SearchItems"), QVariantList{QVariant::fromValue(attributes)});
    const std::optional<QVariantList> found = co_await replyTo(bus, search, 2);
    const auto unlocked = found ? qdbus_cast<QList<QDBusObjectPath>>(found->at(0)) : QList<QDBusObjectPath>{};
    if (unlocked.size() != 1)
        co_return std::nullopt;
    const QDBusMessage get = callOn(unlocked.front().path(), QStringLiteral("org.freedesktop.Secret.Item"),
                                    QStringLiteral("GetSecret"), QVariantList{QVariant::fromValue(session)});
    const std::optional<QVariantList> sent = co_await replyTo(bus, get, 1);
    if (!sent)
        co_return std::nullopt;
    const auto secret = qdbus_cast<SecretServiceSecret>(sent->at(0));
    std::optional<QByteArray> plain = cipher.decrypt(secret.parameters, secret.value);
    if (!plain)
        co_return std::nullopt;
    QString text = QString::fromUtf8(*plain);
    OPENSSL_cleanse(plain->data(), static_cast<std::size_t>(plain->size()));
    co_return text;
}

}  // namespace

QCoro::Task<std::optional<QString>> readUnlockedSecret(QString service, QString key)
{
    registerTypes();
    const std::unique_ptr<SecretSessionCipher> cipher = SecretSessionCipher::create();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!cipher || !bus.isConnected())
        co_return std::nullopt;
    const QDBusMessage open =
        callOn(secretsPath, QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("OpenSession"),
               QVariantList{sessionAlgorithm, QVariant::fromValue(QDBusVariant(cipher->publicKey()))});
    const std::optional<QVariantList> opened = co_await replyTo(bus, open, 2);
    if (!opened)
        co_return std::nullopt;
    const QByteArray servicePublicKey = opened->at(0).value<QDBusVariant>().variant().toByteArray();
    const auto session = opened->at(1).value<QDBusObjectPath>();
    std::optional<QString> secret;
    if (cipher->agree(servicePublicKey)) {
        Attributes attributes;
        attributes.insert(QStringLiteral("server"), service);
        attributes.insert(QStringLiteral("user"), key);
        attributes.insert(QStringLiteral("type"), QStringLiteral("plaintext"));
        secret = co_await itemSecret(bus, attributes, session, *cipher);
    }
    bus.send(callOn(session.path(), QStringLiteral("org.freedesktop.Secret.Session"), QStringLiteral("Close"), {}));
    co_return secret;
}

}  // namespace fenro
