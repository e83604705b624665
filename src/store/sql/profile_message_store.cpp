#include "store/sql/profile_message_store.h"

#include "core/async/clock.h"
#include "core/db/app_database.h"
#include "core/storage/secure_store.h"
#include "store/sql/sql_message_store.h"

#include <QDir>

namespace fenro {

QCoro::Task<std::shared_ptr<MessageStore>> openProfileMessageStore(SecureStore& secureStore, QString profileFolder)
{
    const QString key = co_await secureStore.databaseKey();
    const QString path = QDir(profileFolder).filePath(QStringLiteral("mail.db"));
    co_return std::make_shared<SqlMessageStore>(AppDatabase::openFile(path, key), std::make_shared<SystemClock>());
}

}  // namespace fenro
