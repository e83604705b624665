#pragma once

#include "core/native/secure_storage.h"

#include <QHash>

namespace fenro::test {

// Secure storage in a map. A test can make reads or writes fail, as a locked
// or unavailable credential store would.
class FakeSecureStorage final : public SecureStorage {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        if (failReads)
            throw SecureStorageError("The keyring is locked.");
        const auto found = entries.constFind(key);
        co_return found == entries.cend() ? std::nullopt : std::optional<QString>(*found);
    }

    QCoro::Task<> write(QString key, QString value) override
    {
        if (failWrites)
            throw SecureStorageError("The keyring refused the item.");
        entries.insert(key, value);
        co_return;
    }

    QCoro::Task<> remove(QString key) override
    {
        entries.remove(key);
        co_return;
    }

    QHash<QString, QString> entries;
    bool failReads = false;
    bool failWrites = false;
};

}  // namespace fenro::test
