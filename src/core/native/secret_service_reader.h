#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace fenro {

// Reads a secret the way QtKeychain keeps it on the freedesktop Secret
// Service, straight over D-Bus and without loading libsecret and GLib: the
// one item with the attributes "server" (the service name), "user" (the key)
// and "type" "plaintext", in an unlocked collection, sent over an encrypted
// session (see SecretSessionCipher) that the process opens once, on its first
// read of an item that is there, and keeps. None when there is no such item or
// anything fails; the caller then asks QtKeychain, which also unlocks a
// locked collection and knows the other stores.
QCoro::Task<std::optional<QString>> readUnlockedSecret(QString service, QString key);

// The keys of every item that QtKeychain keeps under the service name, in
// locked collections too (an item's attributes are not secret); none when the
// Secret Service cannot be asked.
QCoro::Task<std::optional<QStringList>> secretKeysOf(QString service);

}  // namespace fenro
