#include "support/message_store_fixtures.h"

#include <gtest/gtest.h>
#include <QProcess>

namespace fenro {
namespace {

// Changes queued while the server cannot be reached outlive the process: a
// run killed after queueing them is followed by one that replays them, in
// the order they were made, and a later run replays nothing again.
class QueueRestart : public testing::Test {
protected:
    void SetUp() override { database.database.reset(); }

    QStringList runOnline() const
    {
        QProcess online;
        online.start(QStringLiteral(FENRO_QUEUE_RESTART_DRIVER), {database.path, QStringLiteral("online")});
        EXPECT_TRUE(online.waitForFinished(60000));
        EXPECT_EQ(online.exitCode(), 0) << online.readAllStandardError().toStdString();
        return QString::fromLatin1(online.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

    test::TemporaryDatabase database;
};

TEST_F(QueueRestart, ChangesQueuedOfflineAreAppliedInOrderOnceAfterAKill)
{
    QProcess offline;
    offline.start(QStringLiteral(FENRO_QUEUE_RESTART_DRIVER), {database.path, QStringLiteral("offline")});
    ASSERT_TRUE(offline.waitForStarted());
    QByteArray output;
    while (!output.contains("queued\n") && offline.waitForReadyRead(30000))
        output += offline.readAllStandardOutput();
    ASSERT_TRUE(output.contains("queued\n")) << offline.readAllStandardError().toStdString();
    offline.kill();
    ASSERT_TRUE(offline.waitForFinished());

    EXPECT_EQ(runOnline(), (QStringList{"move 7 ARCHIVE", "setStarred 8 true", "restoreToInbox 7 ARCHIVE -"}));
    EXPECT_EQ(runOnline(), QStringList{});
}

}  // namespace
}  // namespace fenro
