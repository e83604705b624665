#include <gtest/gtest.h>
#include <QProcess>
#include <QTemporaryDir>

namespace fenro {
namespace {

// A process stopped while it sends a message: after the restart the message
// is sent once in all, whether the server had taken it before the stop or
// not, and a later run sends nothing.
class OutboxRestart : public testing::Test {
protected:
    QStringList run(const QString& mode, QProcess& process) const
    {
        process.start(QStringLiteral(FENRO_OUTBOX_RESTART_DRIVER),
                      {folder.filePath(QStringLiteral("mail.db")), mode, folder.filePath(QStringLiteral("server"))});
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromLatin1(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

    QStringList runOnline() const
    {
        QProcess online;
        return run(QStringLiteral("online"), online);
    }

    // Starts `mode` and kills it once it printed `line`.
    void killAt(const QString& mode, const QByteArray& line) const
    {
        QProcess sender;
        sender.start(QStringLiteral(FENRO_OUTBOX_RESTART_DRIVER),
                     {folder.filePath(QStringLiteral("mail.db")), mode, folder.filePath(QStringLiteral("server"))});
        ASSERT_TRUE(sender.waitForStarted());
        QByteArray output;
        while (!output.contains(line) && sender.waitForReadyRead(30000))
            output += sender.readAllStandardOutput();
        ASSERT_TRUE(output.contains(line)) << sender.readAllStandardError().toStdString();
        sender.kill();
        ASSERT_TRUE(sender.waitForFinished());
    }

    QTemporaryDir folder;
};

TEST_F(OutboxRestart, KilledAfterTheServerTookTheMessageItIsNotSentAgain)
{
    killAt(QStringLiteral("after-send"), "sent\n");

    EXPECT_EQ(runOnline(), (QStringList{"hasSentMessage", "outbox 0", "sent copies 1"}));
    EXPECT_EQ(runOnline(), (QStringList{"outbox 0", "sent copies 1"}));
}

TEST_F(OutboxRestart, KilledBeforeTheServerGotTheMessageItIsSentOnce)
{
    killAt(QStringLiteral("before-send"), "sending\n");

    EXPECT_EQ(runOnline(), (QStringList{"hasSentMessage", "send", "outbox 0", "sent copies 1"}));
    EXPECT_EQ(runOnline(), (QStringList{"outbox 0", "sent copies 1"}));
}

}  // namespace
}  // namespace fenro
