/*
 * Checks the path from a new-mail notice to the desktop, first against a recording notifier and
 * then against a mock of the freedesktop notification service on the session bus. In both,
 * initNotifications must run before showNewMail, because it installs the notifier that later
 * notices go to. The bus tests read the mock's log file to see what was sent, and use its control
 * interface to change capabilities and to emit button presses. They share one log, so each run
 * tags its texts with a random marker, and they are skipped when the log variable is not set.
 */
#include "core/notifications/freedesktop_notifier.h"
#include "core/notifications/notifications.h"
#include "support/run_task.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QUuid>
#include <gtest/gtest.h>

#include <stdexcept>

namespace fenro {
namespace {

using test::runTask;

// Records what it is asked to show; can refuse to start.
class RecordingNotifier final : public Notifier {
public:
    explicit RecordingNotifier(bool available) : available_(available) {}

    // As this is a coroutine, the exception reaches whoever awaits the task, not the caller of
    // prepare. The co_return is what makes it one.
    QCoro::Task<> prepare() override
    {
        if (!available_)
            throw std::runtime_error("no notification service");
        co_return;
    }

    QCoro::Task<> show(Notification notification) override
    {
        shown.emplace_back(notification.title, notification.body);
        co_return;
    }

    std::vector<std::pair<QString, QString>> shown;

private:
    bool available_;
};

TEST(NewMailText, NamesOneMessageInWordsAndMoreByCount)
{
    // A count of 1 is spelled out and takes the singular; from 2 on the digits and the plural are
    // used.
    const std::vector<std::pair<int, QString>> cases{
        {1, "One new message."}, {2, "2 new messages."}, {3, "3 new messages."}, {12, "12 new messages."}};
    for (const auto& [count, text] : cases)
        EXPECT_EQ(newMailText(count), text) << count;
}

TEST(NewMailNotifications, AreTitledFenroWhenTheServiceIsReady)
{
    auto notifier = std::make_shared<RecordingNotifier>(true);
    runTask(initNotifications(notifier));

    showNewMail({.text = QStringLiteral("One new message.")});
    // The test does not await showNewMail, so pending events are processed before looking at what
    // was recorded.
    test::drainEvents();

    // Must stop the test on a mismatch, since the next line indexes the first element.
    ASSERT_EQ(notifier->shown.size(), 1u);
    EXPECT_EQ(notifier->shown[0], std::make_pair(QStringLiteral("Fenro"), QStringLiteral("One new message.")));
}

TEST(NewMailNotifications, FailedSetupPostsNothingAndRaisesNothing)
{
    auto notifier = std::make_shared<RecordingNotifier>(false);
    // The notifier throws from prepare, and initNotifications has to absorb that: missing
    // notifications must not stop the caller.
    EXPECT_NO_THROW(runTask(initNotifications(notifier)));

    EXPECT_NO_THROW(showNewMail({.text = QStringLiteral("2 new messages.")}));
    test::drainEvents();

    EXPECT_TRUE(notifier->shown.empty());
}

// The calls the mock notification service logged that carry `marker`.
QStringList loggedNotifyCalls(const QString& logPath, const QString& marker, int expected)
{
    QStringList calls;
    QDeadlineTimer deadline(std::chrono::seconds(10));
    // The service writes its log from another process, so the file is polled until enough lines
    // are there or ten seconds have passed. On a timeout the calls found so far are returned, and
    // the caller has to check the count.
    while (calls.size() < expected && !deadline.hasExpired()) {
        test::drainEvents();
        QFile log(logPath);
        if (!log.open(QIODevice::ReadOnly))
            break;
        // The whole file is read again on each round, so earlier finds are dropped first or they
        // would be counted twice.
        calls.clear();
        for (const QString& line : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'))) {
            // The marker separates this run's calls from those that other tests or earlier runs
            // left in the same log.
            if (line.contains(QStringLiteral(" Notify ")) && line.contains(marker))
                calls << line;
        }
    }
    return calls;
}

// The arguments of one logged Notify call: application, replaces_id, icon, title, body.
struct LoggedNotify {
    QString application;
    uint replacesId = 0;
    QString title;
    QString body;
};

LoggedNotify parseNotify(const QString& line)
{
    // The icon is matched but not captured, which is why title and body are groups 3 and 4. The
    // fixed tail requires an empty action list, no hints and a timeout of -1, so a call that
    // offers actions does not match and makes parseNotify throw.
    static const QRegularExpression form(
        QStringLiteral(R"re(Notify "([^"]*)" (\d+) "[^"]*" "([^"]*)" "([^"]*)" \[\] \{\} -1$)re"));
    // The pattern is anchored at the end but not at the start, so whatever the log puts before the
    // call is ignored.
    const auto match = form.match(line);
    if (!match.hasMatch())
        throw std::runtime_error("unexpected Notify call: " + line.toStdString());
    return {match.captured(1), match.captured(2).toUInt(), match.captured(3), match.captured(4)};
}

TEST(FreedesktopNotifier, EachNotificationReplacesThePreviousOne)
{
    const QString logPath = qEnvironmentVariable("FENRO_TEST_NOTIFICATIONS_LOG");
    if (logPath.isEmpty())
        GTEST_SKIP() << "needs the mock notification service started by scripts/test";

    // A fresh marker per run, placed in the notification text, since that is the part of the call
    // the test controls.
    const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
    runTask(initNotifications(std::make_shared<FreedesktopNotifier>()));
    // Back to back: the second must still wait for the id of the first.
    showNewMail({.text = QStringLiteral("One new message. ") + marker});
    showNewMail({.text = QStringLiteral("2 new messages. ") + marker});

    const QStringList calls = loggedNotifyCalls(logPath, marker, 2);
    // The two lines are indexed below, so a missing call has to end the test here; the message
    // shows what was logged.
    ASSERT_EQ(calls.size(), 2) << calls.join(QLatin1Char('\n')).toStdString();
    const LoggedNotify first = parseNotify(calls[0]);
    const LoggedNotify second = parseNotify(calls[1]);

    EXPECT_EQ(first.application, "Fenro");
    EXPECT_EQ(first.title, "Fenro");
    // In the notification protocol a replaces id of 0 means a new notification, which is right for
    // the first one of a new notifier.
    EXPECT_EQ(first.replacesId, 0u);
    EXPECT_EQ(second.title, "Fenro");
    EXPECT_EQ(second.body, "2 new messages. " + marker);
    // The mock hands out ids from 1 and answers a replacing call with the id it replaces.
    EXPECT_GT(second.replacesId, 0u);
}

// Calls a method of the mock service's own control interface.
void callMock(const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.DBus.Mock"), method);
    call.setArguments(arguments);
    const QDBusMessage answer = QDBusConnection::sessionBus().call(call);
    // A failed assertion returns from this helper only. The calling test runs on, though it is
    // marked as failed.
    ASSERT_EQ(answer.type(), QDBusMessage::ReplyMessage) << answer.errorMessage().toStdString();
}

void offerCapabilities(const QString& pythonList)
{
    // The mock runs the given text as Python when the method is called, so the list has to be a
    // valid Python literal: "['body']" becomes "ret = ['body']". The signature "as" declares the
    // result as an array of strings.
    callMock(QStringLiteral("AddMethod"), {QStringLiteral("org.freedesktop.Notifications"),
                                           QStringLiteral("GetCapabilities"), QString(), QStringLiteral("as"),
                                           QStringLiteral("ret = ") + pythonList});
}

void invokeAction(uint id, const QString& key)
{
    // The signal carries an unsigned id and a string, hence "us". The mock takes the values as a
    // list of variants, so each is wrapped in a QDBusVariant before it goes into the list.
    callMock(QStringLiteral("EmitSignal"),
             {QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"), QStringLiteral("us"),
              QVariant::fromValue(QVariantList{QVariant::fromValue(QDBusVariant(id)),
                                               QVariant::fromValue(QDBusVariant(key))})});
}

TEST(FreedesktopNotifier, OffersOpenAndArchiveWhereActionsAreShownAndActsOnTheLatestOnly)
{
    const QString logPath = qEnvironmentVariable("FENRO_TEST_NOTIFICATIONS_LOG");
    if (logPath.isEmpty())
        GTEST_SKIP() << "needs the mock notification service started by scripts/test";
    const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const NotifiedMessage first{QStringLiteral("me@x.test"), QStringLiteral("41")};
    // The remote ids differ, so the final check can tell which message an action was applied to.
    const NotifiedMessage second{QStringLiteral("me@x.test"), QStringLiteral("42")};

    // A service without actions gets none.
    offerCapabilities(QStringLiteral("['body']"));
    // The capabilities are set before the notifier is set up, and a new notifier is installed
    // after they change further down, so each setup runs against the intended answer.
    runTask(initNotifications(std::make_shared<FreedesktopNotifier>()));
    showNewMail({.text = "plain " + marker, .newest = first, .single = true});
    QStringList calls = loggedNotifyCalls(logPath, "plain " + marker, 1);
    ASSERT_EQ(calls.size(), 1);
    // The empty brackets are the action list: even a single message with a known id gets no
    // buttons here.
    EXPECT_TRUE(calls[0].endsWith(QStringLiteral("[] {} -1"))) << calls[0].toStdString();

    offerCapabilities(QStringLiteral("['body', 'actions']"));
    runTask(initNotifications(std::make_shared<FreedesktopNotifier>()));
    // The spies must exist before the actions are invoked, because they record signals from their
    // creation on.
    QSignalSpy opened(&notificationActivation(), &NotificationActivation::openMessageRequested);
    QSignalSpy archived(&notificationActivation(), &NotificationActivation::archiveRequested);
    showNewMail({.text = "single " + marker, .newest = first, .single = true});
    showNewMail({.text = "several " + marker, .newest = second, .single = false});
    // The two logs are fetched separately and joined, so index 0 is the single message and index 1
    // the several, whatever else the log holds.
    calls = loggedNotifyCalls(logPath, "single " + marker, 1) + loggedNotifyCalls(logPath, "several " + marker, 1);
    ASSERT_EQ(calls.size(), 2);
    EXPECT_TRUE(calls[0].contains(QStringLiteral(R"(["default", "Open", "archive", "Archive"])")))
        << calls[0].toStdString();
    // The closing bracket directly after "Open" proves that no archive action follows it.
    EXPECT_TRUE(calls[1].contains(QStringLiteral(R"(["default", "Open"] {})"))) << calls[1].toStdString();
    // The second replaced the first: it went out with the first's id, which the mock keeps.
    static const QRegularExpression replacesId(QStringLiteral(R"(Notify "Fenro" (\d+) )"));
    const uint id = replacesId.match(calls[1]).captured(1).toUInt();
    ASSERT_GT(id, 0u);

    invokeAction(id + 1000, QStringLiteral("default"));  // another application's notification
    invokeAction(id, QStringLiteral("default"));
    invokeAction(id, QStringLiteral("archive"));  // not offered for several messages, but asked for
    // The wait ends with the first open request. Draining afterwards gives a wrongly accepted
    // foreign id or archive request the chance to show up in the counts.
    ASSERT_TRUE(opened.wait(5000));
    test::drainEvents();
    ASSERT_EQ(opened.size(), 1);
    // The second signal argument is the remote id. It must be 42, the message of the replacing
    // notification, and not 41.
    EXPECT_EQ(opened.at(0).at(1).toString(), second.remoteId);
    EXPECT_EQ(archived.size(), 0);
}

TEST(FreedesktopNotifier, PrepareFailsWithoutTheService)
{
    // No socket exists at this path, so the connection object is created unconnected. Its own name
    // keeps it apart from the session bus that the other tests use.
    const QDBusConnection bus = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/fenro-bus"),
                                                              QStringLiteral("fenro-missing-bus"));
    FreedesktopNotifier notifier(bus);
    EXPECT_THROW(runTask(notifier.prepare()), std::runtime_error);
}

}  // namespace
}  // namespace fenro
