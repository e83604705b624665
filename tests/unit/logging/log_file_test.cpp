/*
 * Checks installLogFile by logging through Qt's own macros and reading the files back from a
 * temporary folder. Tests install the log themselves, since folder, echo, size limit and number of
 * old files vary. They read the file straight after logging, with no flush or close, so a line has
 * to be readable on disk once the logging call returns.
 */
#include "core/logging/log_file.h"
#include "core/logging/log.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace fenro {
namespace {

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    // A file that can't be opened reads as empty, so a check that some text is absent means
    // something only beside one that other text is present.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class LogFileTest : public testing::Test {
protected:
    // The message handler is global to the process. Qt's default comes back here, before folder is
    // destroyed, so later messages don't go to a log in a deleted directory.
    void TearDown() override { qInstallMessageHandler(nullptr); }

    QTemporaryDir folder;
};

TEST_F(LogFileTest, LinesNameTheirCategoryAndTheFileIsPrivate)
{
    // Neither level exists yet, so installing has to create the whole path.
    const QString logs = folder.path() + QStringLiteral("/state/fenro");
    ASSERT_TRUE(installLogFile(logs));

    qCWarning(logSync) << "pass failed for account" << 3;

    const QByteArray written = contentsOf(logs + QStringLiteral("/fenro.log"));
    EXPECT_TRUE(written.contains(" W fenro.sync: pass failed for account 3\n")) << written.constData();
    const QFileDevice::Permissions permissions = QFileInfo(logs + QStringLiteral("/fenro.log")).permissions();
    EXPECT_TRUE(permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_FALSE(permissions & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

// Qt warns with the name of what it could not open; the log keeps the
// warning without the name.
TEST_F(LogFileTest, QtsLauncherWarningsLeaveTheFileNameOut)
{
    const QString logs = folder.path() + QStringLiteral("/state/fenro");
    ASSERT_TRUE(installLogFile(logs, LogEcho::none));

    qWarning("Unable to detect a launcher for '%s'", "file:///home/ann/attachments/Salary review 2027.pdf");
    qWarning("Unable to detect a launcher for '%s'", "https://example.test/unsubscribe?u=ann%40example.test");

    const QByteArray written = contentsOf(logs + QStringLiteral("/fenro.log"));
    EXPECT_TRUE(written.contains("W default: Unable to detect a launcher for a link or file")) << written.constData();
    EXPECT_FALSE(written.contains("Salary")) << written.constData();
    EXPECT_FALSE(written.contains("example.test")) << written.constData();
}

TEST_F(LogFileTest, AFullFileIsRotatedKeepingOnlyTheNewestOldFiles)
{
    ASSERT_TRUE(installLogFile(folder.path(), LogEcho::none, 200, 2));

    // The message texts alone come to 510 bytes, so the 200-byte limit is passed more than once.
    for (int line = 0; line < 40; ++line)
        qCInfo(logQueue) << "operation" << line;

    const QDir dir(folder.path());
    EXPECT_EQ(dir.entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("fenro.log"), QStringLiteral("fenro.log.1"), QStringLiteral("fenro.log.2")}));
    EXPECT_LE(QFileInfo(dir.filePath(QStringLiteral("fenro.log"))).size(), 200);
    EXPECT_TRUE(contentsOf(dir.filePath(QStringLiteral("fenro.log"))).contains("operation 39\n"));
    EXPECT_FALSE(contentsOf(dir.filePath(QStringLiteral("fenro.log.2"))).contains("operation 0\n"));
}

TEST_F(LogFileTest, AFolderThatCannotBeMadeLeavesStandardErrorOnly)
{
    // A plain file holds the name, so no folder can be created beneath it.
    QFile blocker(folder.path() + QStringLiteral("/taken"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    EXPECT_FALSE(installLogFile(blocker.fileName() + QStringLiteral("/fenro")));
    qCWarning(logSync) << "still logged";
}

}  // namespace
}  // namespace fenro
