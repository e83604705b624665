#include "core/profile/profile_lock.h"
#include "core/storage/secure_store.h"
#include "fakes/fake_secure_storage.h"
#include "store/contracts/message_store.h"
#include "store/sql/profile_message_store.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::runTask;

constexpr QFile::Permissions others =
    QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

// No one but the owner reaches the folder, the database or its journal files,
// whether the profile is new or was made loose by an older version.
TEST(ProfileFiles, TheFolderAndEveryFileInItAreTheOwnersOnly)
{
    QTemporaryDir parent;
    ASSERT_TRUE(parent.isValid());
    const QString folder = QDir(parent.path()).filePath(QStringLiteral("profile"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    QFile loose(QDir(folder).filePath(QStringLiteral("old.log")));
    ASSERT_TRUE(loose.open(QIODevice::WriteOnly));
    loose.close();
    loose.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);

    auto lock = ProfileLock::acquire(folder);
    SecureStore secrets(std::make_shared<test::FakeSecureStorage>());
    auto store = runTask(openProfileMessageStore(secrets, folder));
    runTask(store->registerAccount(QStringLiteral("ann@example.test"), QStringLiteral("imap_smtp")));

    EXPECT_EQ(QFileInfo(folder).permissions() & others, QFile::Permissions());
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    ASSERT_GE(files.size(), 3);  // the database, the lock and the loose file at least
    for (const QFileInfo& file : files)
        EXPECT_EQ(file.permissions() & others, QFile::Permissions()) << file.fileName().toStdString();
}

}  // namespace
}  // namespace fenro
