/*
 * Checks what ScreenWork does with a screen's coroutines when they fail, or when the screen is
 * destroyed while they wait. Most of the work here stops at the gate; a test may delete the
 * screen, then emits opened and drains the event loop so that the work goes on. The outcome is
 * read from the recorded notices, the captured warnings and stepsFinished, which counts work that
 * got past its guarded await.
 */
#include "ui/app/screen_work.h"
#include "core/logging/log.h"
#include "fakes/recording_notices.h"
#include "support/run_task.h"

#include <QCoro/QCoroSignal>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace fenro {
namespace {

using test::drainEvents;
using test::RecordingNotices;

// Holds a screen's work at an await until the test lets it go on.
class Gate : public QObject {
    Q_OBJECT

public:
    // One emission of opened resumes the work waiting at that moment; a passage begun later waits
    // for the next. The exception is thrown after the wait, so the failure comes when the test
    // chooses.
    QCoro::Task<> passage(bool fail)
    {
        co_await qCoro(this, &Gate::opened);
        if (fail)
            throw std::runtime_error("The server closed the connection.");
    }

signals:
    void opened();
};

// The warnings logged while it lives, as "category: text".
class LoggedWarnings {
public:
    // Qt takes a plain function pointer as its message handler, so record is static and its lines
    // live in a static list, not in the object.
    LoggedWarnings() { previous_ = qInstallMessageHandler(&LoggedWarnings::record); }
    ~LoggedWarnings()
    {
        // The former handler goes back first. The list outlives this object, so it is emptied for
        // the next test.
        qInstallMessageHandler(previous_);
        lines().clear();
    }

    static QStringList& lines()
    {
        static QStringList recorded;
        return recorded;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type == QtWarningMsg)
            lines() << QString::fromUtf8(context.category) + QStringLiteral(": ") + text;
    }

    QtMessageHandler previous_ = nullptr;
};

class ScreenWorkTest : public testing::Test {
protected:
    ScreenWorkTest() { work.setNotices(notices); }

    QCoro::Task<> screenStep(bool fail)
    {
        // The count below is reached when the passage succeeds and the screen still lives; a
        // failure or a destroyed screen ends the step here.
        co_await work.guard(gate.passage(fail));
        ++stepsFinished;
    }

    LoggedWarnings warnings;
    std::shared_ptr<RecordingNotices> notices = std::make_shared<RecordingNotices>();
    Gate gate;
    std::unique_ptr<QObject> screen = std::make_unique<QObject>();
    // Takes the raw pointer from screen, so screen has to be declared first.
    ScreenWork work{screen.get(), logUi};
    int stepsFinished = 0;
};

TEST_F(ScreenWorkTest, LogsEachFailureByKindUnderTheScreensCategoryAndShowsItsText)
{
    QStringList shownOnScreen;
    // Three ways to report: a notice with a prefix, a callback that gets the bare reason, and the
    // log alone. They wait at the same gate, so one emission fails all three.
    work.run("archive", screenStep(true), QStringLiteral("Could not archive: "));
    work.run("list load", screenStep(true), [&](const QString& reason) { shownOnScreen << reason; });
    work.runQuietly("draft count", screenStep(true));
    emit gate.opened();
    drainEvents();

    EXPECT_EQ(stepsFinished, 0);
    EXPECT_EQ(notices->texts(), QStringList{"Could not archive: The server closed the connection."});
    EXPECT_EQ(shownOnScreen, QStringList{"The server closed the connection."});
    EXPECT_EQ(LoggedWarnings::lines(), (QStringList{"fenro.ui: archive failed: \"std::runtime_error\"",
                                                    "fenro.ui: list load failed: \"std::runtime_error\"",
                                                    "fenro.ui: draft count failed: \"std::runtime_error\""}))
        << "each failure leaves one line naming its kind, never its text";
}

TEST_F(ScreenWorkTest, WorkWhoseScreenHasGoneEndsAtItsAwaitWithoutAWord)
{
    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "failing" : "succeeding");
        screen = std::make_unique<QObject>();
        ScreenWork pageWork{screen.get(), logUi};
        bool shown = false;
        // The lambda captures nothing and takes what it needs as parameters. Those live in the
        // coroutine frame, whereas captures would sit in a lambda object that is gone when this
        // statement ends, before the work resumes.
        pageWork.run(
            "thread load",
            [](ScreenWork w, Gate& g, int& finished, bool f) -> QCoro::Task<> {
                co_await w.guard(g.passage(f));
                ++finished;
            }(pageWork, gate, stepsFinished, fail),
            [&](const QString&) { shown = true; });
        // Has to come before the gate opens, so that the work resumes with its screen gone.
        screen.reset();
        emit gate.opened();
        drainEvents();

        EXPECT_EQ(stepsFinished, 0) << "the screen's part of the work must not run";
        EXPECT_FALSE(shown);
        EXPECT_TRUE(LoggedWarnings::lines().isEmpty());
    }
}

TEST_F(ScreenWorkTest, AnActionThatOutlivesItsPageStillReportsItsFailureAsANotice)
{
    const ScreenWork kept = work;
    screen.reset();
    // The passage is not wrapped in guard, so it runs on to its failure without the screen. No
    // prefix is given, so the notice shows the bare reason.
    kept.run("undo", gate.passage(true));
    emit gate.opened();
    drainEvents();
    EXPECT_EQ(notices->texts(), QStringList{"The server closed the connection."});
}

TEST_F(ScreenWorkTest, ListenersHandedOutStopOnceTheScreenHasGone)
{
    int heard = 0;
    const auto listener = work.whileOpen([&](int count) { heard += count; });
    listener(2);
    screen.reset();
    // Comes after the screen is gone and must be ignored, or the sum would be 7.
    listener(5);
    EXPECT_EQ(heard, 2);
}

}  // namespace
}  // namespace fenro

#include "screen_work_test.moc"
