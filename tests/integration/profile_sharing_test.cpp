/*
 * Runs the built application and command-line programs as child processes and compares their exit
 * codes and output, including what they do when this test process already holds a profile. Holding
 * takes two forms here: a SingleInstance claimed on the session bus, to which a second launch
 * passes its link, and a ProfileLock, which makes other programs refuse. Because this process may
 * itself be the one called, runServingTheBus keeps its event loop turning until the child ends.
 * The command-line checks need no bus and wait for the child in a blocking way.
 */
#include "core/profile/profile_lock.h"
#include "single_instance.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <QDBusConnection>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace fenro {
namespace {

struct ProcessRun {
    // Stays at -1 when the program did not finish in time, so a killed run cannot pass for the 0
    // or 1 that the tests expect.
    int exitCode = -1;
    QString out{};
    QString err{};
};

// Runs a program to its end while this process's event loop keeps serving
// the session bus, so that the program may call back into this process.
ProcessRun runServingTheBus(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    // The spy is connected before the start, so a program that ends at once is not missed. Its
    // wait() runs a nested event loop; a blocking waitForFinished() here would leave a calling
    // child without an answer. A program that cannot be started emits no finished signal and uses
    // up the full minute.
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(program, arguments);
    if (!finished.wait(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

ProcessRun host(const QStringList& arguments)
{
    return runServingTheBus(QStringLiteral(FENRO_HOST), arguments);
}

TEST(HostCommandLine, VersionHelpAndWrongArgumentsNeedNoDisplayOrBus)
{
    // The texts are prefixes, so the help may go on after its usage line. Exit code 0 goes with
    // text on standard output alone, 2 with a message on standard error alone.
    const struct {
        QStringList arguments;
        int exitCode;
        QString outStart;
        QString errStart;
    } cases[]{
        {{"--version"}, 0, "fenro " FENRO_VERSION "\n", ""},
        {{"--help"}, 0, "Usage: fenro [--profile DIR] [mailto:LINK]\n", ""},
        {{"--bogus"}, 2, "", "fenro: unexpected argument: --bogus\n"},
        {{"https://example.com/"}, 2, "", "fenro: unexpected argument: https://example.com/\n"},
        {{"--profile"}, 2, "", "fenro: --profile needs a folder.\n"},
    };
    for (const auto& c : cases) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(FENRO_HOST), c.arguments);
        ASSERT_TRUE(process.waitForFinished(30000)) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(process.exitCode(), c.exitCode) << c.arguments.join(' ').toStdString();
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        const QString err = QString::fromUtf8(process.readAllStandardError());
        // An empty expectation means nothing at all on that stream.
        EXPECT_TRUE(c.outStart.isEmpty() ? out.isEmpty() : out.startsWith(c.outStart)) << out.toStdString();
        EXPECT_TRUE(c.errStart.isEmpty() ? err.isEmpty() : err.startsWith(c.errStart)) << err.toStdString();
    }
}

// A second launch of `fenro` on a profile whose first launch is this test.
class SecondLaunch : public testing::Test {
protected:
    void SetUp() override
    {
        // The variable is tested first, so the bus is not touched when it is unset. A skip in
        // SetUp also keeps the test body from running.
        if (!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS") || !QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "No private session bus (start the tests with scripts/test).";
        ASSERT_TRUE(profile_.isValid());
    }

    QTemporaryDir profile_;
};

TEST_F(SecondLaunch, HandsItsLinkOrNothingToTheFirstAndExitsCleanly)
{
    SingleInstance first(QDBusConnection::sessionBus(), profile_.path());
    ASSERT_TRUE(first.claim());
    // Has to exist before the launches, as a spy records only what is emitted after its creation.
    QSignalSpy activated(&first, &SingleInstance::activated);

    const QString link = QStringLiteral("mailto:a@b.example?cc=c@d.example&subject=Hi&body=Hello%20there");
    const ProcessRun withLink = host({"--profile", profile_.path(), link});
    EXPECT_EQ(withLink.exitCode, 0) << withLink.err.toStdString();
    const ProcessRun withoutLink = host({"--profile", profile_.path()});
    EXPECT_EQ(withoutLink.exitCode, 0) << withoutLink.err.toStdString();

    // host() returns only after its child has exited, so the signals stand in launch order. The
    // assertion also guards the two index accesses below.
    ASSERT_EQ(activated.size(), 2);
    EXPECT_EQ(activated.at(0).at(0).toString(), link);
    EXPECT_EQ(activated.at(1).at(0).toString(), QString());
}

TEST_F(SecondLaunch, OfAnotherProfileDoesNotReachTheFirst)
{
    QTemporaryDir other;
    EXPECT_NE(SingleInstance::busNameFor(profile_.path()), SingleInstance::busNameFor(other.path()));
    const QString secondConnection = QStringLiteral("second-launch");
    {
        // Each instance claims on a connection of its own, as two separate processes would.
        SingleInstance first(QDBusConnection::sessionBus(), profile_.path());
        SingleInstance second(QDBusConnection::connectToBus(QDBusConnection::SessionBus, secondConnection),
                              other.path());
        EXPECT_TRUE(first.claim());
        EXPECT_TRUE(second.claim());
    }
    // The inner block has destroyed both instances by now, so neither uses the named connection
    // when it is closed.
    QDBusConnection::disconnectFromBus(secondConnection);
}

// The profile lock keeps a second writer off a profile that another process
// holds, whichever program that second writer is.
TEST(ProfileLock, RefusesTheCommandLineAndTheApplicationWhileHeld)
{
    QTemporaryDir profile;
    ASSERT_TRUE(profile.isValid());
    auto lock = ProfileLock::acquire(profile.path());
    EXPECT_THROW(ProfileLock::acquire(profile.path()), ProfileBusy);

    const ProcessRun cli = runServingTheBus(QStringLiteral(FENRO_CLI), {"--data-dir", profile.path(), "accounts"});
    EXPECT_EQ(cli.exitCode, 1);
    EXPECT_TRUE(cli.err.startsWith("fenro-cli: Fenro is running on this profile; ")) << cli.err.toStdString();
    EXPECT_TRUE(cli.out.isEmpty());

    // No SingleInstance is claimed in this test, so the launch has nobody to hand over to and the
    // lock stops it: exit code 1 instead of the 0 of a hand-over.
    const ProcessRun app = host({"--profile", profile.path()});
    EXPECT_EQ(app.exitCode, 1);
    EXPECT_TRUE(app.err.contains("working on this profile")) << app.err.toStdString();

    lock.reset();
    EXPECT_NO_THROW(ProfileLock::acquire(profile.path()));
}

}  // namespace
}  // namespace fenro
