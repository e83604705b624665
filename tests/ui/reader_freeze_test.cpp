/*
 * Opens messages with extreme bodies in a running window and measures how long the event loop is
 * blocked meanwhile. The fixture stores two HTML bodies with huge lengths and two plain bodies
 * without a single line break, then starts the window on the inbox. The tests click a message's
 * row, wait until its body is drawn and then compare the longest pause with one second. For the
 * long plain texts they also follow the two ways to the full text: showing it in the window and
 * opening it as a file.
 */
#include "quick_actions.h"
#include "shell_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QQuickItem>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>

namespace fenro {
namespace {

using test::findItem;
using test::findShownItem;
using test::runTask;
using test::waitFor;

const QString me = test::ShellFixture::me;

// How long the event loop went without answering, at most, while it watched:
// a timer asks every 20 ms and the longest wait between two answers counts.
class EventLoopWatch {
public:
    EventLoopWatch()
    {
        // The clock has to run before the first tick, which reads it. restart() returns the time
        // since the last tick and sets the clock back to zero, so ticks on time give about 20,
        // while a loop blocked for 700 ms gives about 700 at the next tick.
        sinceLast_.start();
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, sinceLast_.restart());
        });
        timer_.start(20);
    }

    // Includes the wait still running, because a block that has just ended may not have had its
    // tick yet: with a longest gap of 25 ms and 1400 ms since the last tick, the answer is 1400.
    qint64 longestPauseMs() const { return std::max(longest_, sinceLast_.elapsed()); }

private:
    QTimer timer_;
    QElapsedTimer sinceLast_;
    qint64 longest_ = 0;
};

// Received messages that froze the window for good or for minutes: numbers
// so large the text layout loops, and one-line plain bodies of one and
// twenty megabytes. Each opens in the real window with the event loop
// answering within a second all along.
class ReaderFreezeTest : public testing::Test {
protected:
    void SetUp() override
    {
        runTask(fixture.store->registerAccount(me, vocabulary::providerType::imapSmtp));
        putHtml("1", QStringLiteral("<table cellpadding=\"50000000\"><tr><td>padded cell</td></tr></table>"));
        putHtml("2", QStringLiteral("<div style=\"margin: 1073741824px\">far margin</div>"));
        // One unbroken run of 1,048,576 letters, and below it one of 20,971,520. The letters
        // differ so that a test can tell which of the two bodies is on screen.
        putPlain("3", QString(1024 * 1024, QLatin1Char('m')));
        putPlain("4", QString(20 * 1024 * 1024, QLatin1Char('w')));
        runTask(fixture.mail().ensureRestored());
        window = fixture.start();
        ASSERT_NE(window, nullptr);
        window->resize(1300, 800);
        fixture.application.router().go(QStringLiteral("/inbox"));
        ASSERT_TRUE(waitFor([&] { return findItem(window, "row:" + me + "/1") != nullptr; }));
    }

    // The id must be a number in text form, as it also sets the age: "4" is sent four minutes
    // before the fixture's now. The accepted state keeps the message out of screening.
    void put(const QString& remoteId)
    {
        runTask(fixture.store->upsertMessage(StoredMessage{
            .accountId = me,
            .remoteId = remoteId,
            .fromAddress = QStringLiteral("sender@z.test"),
            .subject = QStringLiteral("Message ") + remoteId,
            .preview = QStringLiteral("preview"),
            .sentAt = fixture.clock->now().addSecs(-60 * remoteId.toInt()),
            .screeningState = vocabulary::screening::accepted,
        }));
    }

    // Stores no plain text beside the HTML, so the reader has nothing simpler to fall back on.
    void putHtml(const QString& remoteId, const QString& html)
    {
        put(remoteId);
        runTask(fixture.store->saveBody(me, remoteId, std::nullopt, html));
    }

    void putPlain(const QString& remoteId, const QString& text)
    {
        put(remoteId);
        runTask(fixture.store->saveBody(me, remoteId, text, std::nullopt));
    }

    // Null while the section is not shown. It is looked up anew at each use instead of being kept
    // across waits.
    QQuickItem* section(const QString& remoteId) const { return findShownItem(window, "section:" + me + "/" + remoteId); }

    // Whether the section's body is shown, laid out and drawn.
    bool bodyShows(const QString& remoteId, const QString& text)
    {
        QQuickItem* shown = section(remoteId);
        QQuickItem* body = shown ? findItem(shown, QStringLiteral("sectionBody")) : nullptr;
        // The text alone is not enough, since an item can hold its text before layout has given it
        // a height.
        if (!body || !body->isVisible() || !body->property("text").toString().contains(text) || body->height() <= 0)
            return false;
        // Grabbing renders the window at once, so the time spent on drawing also counts in a
        // running EventLoopWatch.
        window->grabWindow();
        return true;
    }

    void open(const QString& remoteId)
    {
        ASSERT_TRUE(waitFor([&] { return findShownItem(window, "row:" + me + "/" + remoteId) != nullptr; }));
        test::clickItem(window, findShownItem(window, "row:" + me + "/" + remoteId));
    }

    test::ShellFixture fixture;
    QQuickWindow* window = nullptr;
};

TEST_F(ReaderFreezeTest, HugeNumbersInHtmlOpenWhileTheWindowAnswers)
{
    const struct {
        const char* remoteId;
        const char* text;
    } cases[] = {{"1", "padded cell"}, {"2", "far margin"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The watch starts before the click, so that loading, layout and drawing all fall within
        // it.
        EventLoopWatch watch;
        open(QString::fromLatin1(c.remoteId));
        // The whole opening may take up to 20 seconds, yet no single pause may reach one: slow
        // work passes as long as it lets the event loop run.
        ASSERT_TRUE(waitFor([&] { return bodyShows(QString::fromLatin1(c.remoteId), QString::fromLatin1(c.text)); },
                            std::chrono::seconds(20)));
        // Leaves time for about ten more ticks, so a pause that comes just after the body appears
        // is counted too.
        QTest::qWait(200);
        EXPECT_LT(watch.longestPauseMs(), 1000);
    }
}

TEST_F(ReaderFreezeTest, LongPlainTextShowsItsBeginningThenAllOfItWhileTheWindowAnswers)
{
    for (const char* remoteId : {"3", "4"}) {
        SCOPED_TRACE(remoteId);
        const QString id = QString::fromLatin1(remoteId);
        const QString letter = id == QLatin1String("3") ? QStringLiteral("mmmm") : QStringLiteral("wwww");
        EventLoopWatch watch;
        open(id);
        ASSERT_TRUE(waitFor([&] { return bodyShows(id, letter); }, std::chrono::seconds(20)));
        ASSERT_TRUE(waitFor([&] { return findShownItem(section(id), QStringLiteral("showWholeText")) != nullptr; }));
        // The first view must stay below 102,400 characters, less than a tenth of the smaller
        // text.
        EXPECT_LT(findItem(section(id), QStringLiteral("sectionBody"))->property("text").toString().size(),
                  100 * 1024);

        test::clickItem(window, findShownItem(section(id), QStringLiteral("showWholeText")));
        ASSERT_TRUE(waitFor([&] { return findShownItem(section(id), QStringLiteral("wholeText")) != nullptr; },
                            std::chrono::seconds(20)));
        QQuickItem* whole = findShownItem(section(id), QStringLiteral("wholeText"));
        // Finding the item does not prove that it shows anything, so it must also have entries and
        // a height.
        ASSERT_TRUE(waitFor([&] { return whole->property("count").toInt() > 0 && whole->height() > 0; }));
        window->grabWindow();
        QTest::qWait(200);
        EXPECT_LT(watch.longestPauseMs(), 1000);
    }
}

TEST_F(ReaderFreezeTest, LongPlainTextOpensAsAFileHoldingAllOfIt)
{
    open(QStringLiteral("4"));
    ASSERT_TRUE(waitFor([&] { return findShownItem(section("4"), QStringLiteral("openTextAsFile")) != nullptr; },
                        std::chrono::seconds(20)));
    test::clickItem(window, findShownItem(section("4"), QStringLiteral("openTextAsFile")));
    ASSERT_TRUE(waitFor([&] { return !fixture.launcher->opened.empty(); }, std::chrono::seconds(20)));
    const QUrl opened = fixture.launcher->opened.back();
    // toLocalFile() gives an empty path for a URL that is not a local file, so this has to hold
    // before the name and size are checked.
    ASSERT_TRUE(opened.isLocalFile()) << opened.toString().toStdString();
    EXPECT_TRUE(opened.toLocalFile().endsWith(QLatin1String("Message 4.txt")));
    // Each letter takes one byte, so the size equals the number of characters, 20,971,520, with
    // nothing added or cut off.
    EXPECT_EQ(QFile(opened.toLocalFile()).size(), 20 * 1024 * 1024);
    // The file is a real one on disk, so the test clears it away itself.
    QFile::remove(opened.toLocalFile());
}

}  // namespace
}  // namespace fenro
