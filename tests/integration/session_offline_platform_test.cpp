/*
 * Checks that a stored sign-in survives a start during which the platform cannot be reached. The
 * test runs a server process of its own, signs in with one application container, stops the server
 * and starts a second container on the same secure storage and data folder. The server then
 * returns on the same port with the same database, so both the address and the token stay valid. A
 * manual clock decides when the session's retry falls due.
 */
#include "core/storage/secure_store_keys.h"
#include "fakes/fake_secure_storage.h"
#include "fakes/manual_clock.h"
#include "services/platform/session_controller.h"
#include "integration/platform_users.h"
#include "main/app_container.h"
#include "support/run_task.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

namespace fenro {
namespace {

using test::runTask;

const QString password = QStringLiteral("correct horse battery");

// Keeps the event loop turning, since the awaited changes arrive through it. The last call of
// `done` decides the result, so a condition met just as the 15 seconds end still counts.
bool waitUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(15000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    return done();
}

// A fenro-platform of the test's own, so that it can be stopped and started
// again on the same port.
class OwnPlatform {
public:
    explicit OwnPlatform(QString binary) : binary_(std::move(binary)) {}
    // Runs before the members are destroyed, so the server has ended before its database folder is
    // removed.
    ~OwnPlatform() { stop(); }

    // Serves on `port` (any free port when 0); false when it did not start.
    bool start(int port = 0)
    {
        const QString ready = folder_.filePath(QStringLiteral("ready"));
        // On a second start the file of the previous run would still be there and end the wait
        // before the new process listens.
        QFile::remove(ready);
        process_.start(binary_, {"serve", "--db", database(), "--platform-port", QString::number(port), "--ai-port",
                                 "0", "--ready-file", ready});
        // Written whole (renamed into place) once the server listens.
        if (!waitUntil([&] { return QFile::exists(ready); }))
            return false;
        QFile file(ready);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        // A line such as "PLATFORM_PORT=40123" gives 40123. This is how the port becomes known
        // when the system picked it; text that is not a number gives 0, which counts as not
        // started.
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.startsWith("PLATFORM_PORT="))
                port_ = line.mid(int(qstrlen("PLATFORM_PORT="))).trimmed().toInt();
        }
        return port_ > 0;
    }

    void stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        // Asks the process to end and allows ten seconds before killing it. Returning after the
        // exit matters, because the test starts the server again on the same port and database.
        process_.terminate();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    // Lies in a folder that lives as long as this object, so users and tokens outlast a stop and a
    // new start.
    QString database() const { return folder_.filePath(QStringLiteral("platform.db")); }
    int port() const { return port_; }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

private:
    QString binary_;
    QTemporaryDir folder_;
    QProcess process_;
    int port_ = 0;
};

// The platform stopped while the application was away: the next start keeps
// the stored sign-in, shows the failure, and signs in again by itself once
// the platform is back.
TEST(SessionOfflinePlatform, AStoppedPlatformKeepsTheTokenAndTheSessionComesBackWithIt)
{
    const QString binary = qEnvironmentVariable("FENRO_TEST_PLATFORM_BIN");
    if (binary.isEmpty())
        GTEST_SKIP() << "FENRO_TEST_PLATFORM_BIN is not set (start the tests with scripts/test)";
    OwnPlatform platform(binary);
    ASSERT_TRUE(platform.start());
    const QString email = test::addPlatformUser(binary, platform.database(), password);
    auto storage = std::make_shared<test::FakeSecureStorage>();
    const QTemporaryDir data;
    {
        // The inner block ends this container before the server stops, so the first application
        // never sees the outage. The storage is held outside and carries the token over.
        AppContainer first(
            {.secureStorage = [&] { return storage; }, .dataFolder = data.path(), .platformUrl = platform.url()});
        SessionController& session = *first.session();
        ASSERT_TRUE(waitUntil([&] { return !session.isLoading(); }));
        runTask(session.signIn(SessionController::deviceName, email, password));
        ASSERT_TRUE(session.isSignedIn()) << session.errorMessage().toStdString();
    }
    const QString token = storage->entries.value(secureKeys::platformToken);
    ASSERT_FALSE(token.isEmpty());
    const int port = platform.port();
    platform.stop();

    auto clock = std::make_shared<test::ManualClock>();
    // stop() leaves the port number as it was, so url() still names the address at which the
    // server will come back.
    AppContainer restarted({.secureStorage = [&] { return storage; },
                            .clock = clock,
                            .timers = clock,
                            .dataFolder = data.path(),
                            .platformUrl = platform.url()});
    SessionController& session = *restarted.session();
    ASSERT_TRUE(waitUntil([&] { return !session.isLoading(); }));
    // An unreachable platform gives `failed` with a message, not `signedOut`, and the token stays
    // stored because nothing has refused it.
    EXPECT_EQ(session.status(), SessionController::Status::failed);
    EXPECT_NE(session.errorMessage(), "");
    EXPECT_EQ(storage->entries.value(secureKeys::platformToken), token);

    ASSERT_TRUE(platform.start(port));
    // The server has to be up before the clock moves: advancing by the first delay makes the retry
    // due, and it needs a server to answer it.
    clock->advance(SessionController::firstRetryDelay);
    ASSERT_TRUE(waitUntil([&] { return session.isSignedIn(); })) << session.errorMessage().toStdString();
    EXPECT_EQ(session.accountEmail(), email);
    EXPECT_EQ(storage->entries.value(secureKeys::platformToken), token);
}

}  // namespace
}  // namespace fenro
