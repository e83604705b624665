#pragma once

#include "core/db/app_database.h"
#include "store/sql/sql_message_store.h"
#include "mail/sync/in_memory_message_store.h"

#include <QTemporaryDir>

#include <memory>

namespace fenro::test {

// The accounts and the moment the store tests use.
inline const QString me = QStringLiteral("me@example.com");
inline const QString other = QStringLiteral("other@example.com");
inline const QDateTime day(QDate(2026, 3, 14), QTime(9, 0));

inline const QString testDatabaseKey = QStringLiteral("c2VjcmV0LWtleS1mb3ItdGVzdHMtb25seS0zMmJ5dGU=");

// An encrypted database in a folder of its own that disappears with the
// fixture; `reopen` starts a fresh connection on the same file.
struct TemporaryDatabase {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("mail.db"));
    std::shared_ptr<AppDatabase> database = AppDatabase::openFile(path, testDatabaseKey);

    std::shared_ptr<SqlMessageStore> store() const { return std::make_shared<SqlMessageStore>(database); }

    void reopen(const QString& key = testDatabaseKey)
    {
        database.reset();
        database = AppDatabase::openFile(path, key);
    }
};

// A message with the fields most tests care about.
inline StoredMessage message(const QString& accountId, const QString& remoteId, std::optional<QDateTime> sentAt,
                             const QString& screeningState = QStringLiteral("accepted"))
{
    return StoredMessage{.accountId = accountId,
                         .remoteId = remoteId,
                         .fromAddress = remoteId + QStringLiteral("@sender.test"),
                         .subject = QStringLiteral("Subject ") + remoteId,
                         .sentAt = std::move(sentAt),
                         .screeningState = screeningState};
}

}  // namespace fenro::test
