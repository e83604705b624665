#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <stdexcept>

namespace fenro {

class SecureStore;
class MessageStore;

// The profile holds a database but the secure store has no key for it: a new
// key would only make the database unreadable, so none is made.
class DatabaseKeyMissing : public std::runtime_error {
public:
    DatabaseKeyMissing()
        : std::runtime_error("The key of this profile's mail database is missing from the desktop's secure storage.")
    {
    }
};

// The store of the profile in `profileFolder` ("mail.db" there), keyed with
// the secure store's database key. A new database (no file, or an empty one)
// gets a new key and is created readable by its owner only. Raises
// DatabaseKeyMissing for a database whose key is gone, and what reading the
// key raised; the database itself is only opened by the store's first
// operation.
QCoro::Task<std::shared_ptr<MessageStore>> openProfileMessageStore(SecureStore& secureStore, QString profileFolder);

// The database file of the profile in `profileFolder`.
QString profileDatabasePath(const QString& profileFolder);

// Renames the profile's database and its journal files out of the way (with
// the time as a suffix), so that the next opening starts a new, empty one
// while the old file stays for a key that may turn up again. Raises a
// runtime_error when a file cannot be moved.
void setAsideProfileDatabase(const QString& profileFolder);

}  // namespace fenro
