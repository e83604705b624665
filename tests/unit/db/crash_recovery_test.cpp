/*
 * Runs a separate writer process against a temporary database, kills it abruptly and checks what
 * survives. Each line the writer prints is taken as the id of a committed message, so the
 * collected ids are the list the reopened store must still hold. The checks then go from the
 * file's structure to single bodies, the message count and text search.
 */
#include "support/message_store_fixtures.h"
#include "support/text_search.h"
#include "support/run_task.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::runTask;

// Kills a process in the middle of writing many messages; the file must then
// open with every message whose write had committed.
TEST(CrashRecovery, KilledWriterLeavesEveryCommittedMessage)
{
    test::TemporaryDatabase fixture;
    // The test's own database is closed first, so the child process works on the file without it.
    fixture.database.reset();

    QProcess writer;
    writer.start(QStringLiteral(FENRO_DATABASE_WRITER), {fixture.path});
    ASSERT_TRUE(writer.waitForStarted());
    QStringList committed;
    QByteArray pending;
    while (committed.size() < 400 && writer.waitForReadyRead(30000)) {
        pending += writer.readAllStandardOutput();
        while (pending.contains('\n')) {
            const qsizetype end = pending.indexOf('\n');
            // A read may stop in the middle of a line; the unfinished tail stays in pending until
            // its newline arrives.
            committed << QString::fromLatin1(pending.left(end));
            pending.remove(0, end + 1);
        }
    }
    ASSERT_GE(committed.size(), 400) << writer.readAllStandardError().toStdString();
    writer.kill();  // SIGKILL
    ASSERT_TRUE(writer.waitForFinished());
    EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit);
    // Ids already in the pipe when the kill landed were reported too, so they join the list.
    pending += writer.readAllStandardOutput();
    for (const QByteArray& line : pending.split('\n')) {
        if (!line.isEmpty())
            committed << QString::fromLatin1(line);
    }

    fixture.reopen();
    auto store = fixture.store();
    const QString me = test::me;
    const auto integrity = runTask(fixture.database->run([](SqliteConnection& connection) {
        auto statement = connection.prepare("PRAGMA integrity_check");
        statement.step();
        return statement.text(0);
    }));
    EXPECT_EQ(integrity, QStringLiteral("ok"));
    for (const QString& id : committed) {
        const auto body = runTask(store->bodyFor(me, id));
        ASSERT_TRUE(body.has_value()) << "message " << id.toStdString() << " was committed but is gone";
    }
    const int stored = static_cast<int>(runTask(store->messagesFor(me, 1000000)).size());
    EXPECT_GE(stored, committed.size());
    EXPECT_LE(stored, committed.size() + 1);  // at most the message in flight
    // Text search has to find the message as well, and "123." with its full stop must match one
    // message.
    EXPECT_EQ(runTask(test::textSearch(*store, me, QStringLiteral("body of message 123."))).size(), 1u);
}

}  // namespace
}  // namespace fenro
