/*
 * Makes a small shell script the default web browser inside a temporary home, clicks a link in
 * each of two messages and compares the addresses the script wrote down. The environment is
 * redirected before the application starts, so the programs it launches inherit the temporary
 * settings. A text file links the two sides: each launch appends a line, and the test polls until
 * the expected number of lines is there.
 */
#include "desktop_url_launcher.h"
#include "ui/quick_actions.h"
#include "ui/reader_body_clicks.h"
#include "ui/shell_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace fenro {
namespace {

using test::findShownItem;
using test::runTask;
using test::waitFor;

const QString me = test::ShellFixture::me;

// Environment variables the desktop's launcher reads, set for one test and
// put back after it.
class ScopedEnvironment {
public:
    void set(const char* name, const QByteArray& value)
    {
        // The old value has to be read before it is overwritten, or there would be nothing to put
        // back.
        remember(name);
        qputenv(name, value);
    }
    void unset(const char* name)
    {
        remember(name);
        qunsetenv(name);
    }
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                qputenv(name.constData(), *value);
            else
                qunsetenv(name.constData());
        }
    }

private:
    void remember(const char* name)
    {
        // nullopt records a variable that was not set, which differs from one set to an empty
        // text. The name is copied, so the caller's pointer need not outlive the call.
        saved_.emplace_back(QByteArray(name), qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                                               : std::nullopt);
    }
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> saved_;
};

// Links clicked in the reader go through the desktop's own launcher
// (xdg-open, as on a person's desktop) to the web browser the desktop names
// for http and https: here a desktop entry whose program writes down each
// address it is handed.
class ReaderLinksDesktopTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("FENRO_TEST_DISPLAY"))
            GTEST_SKIP() << "needs the X display of scripts/test";
        ASSERT_TRUE(home.isValid());
        installRecordingBrowser();
        // The real launcher is handed to the fixture, so a click leaves the application instead of
        // ending in a test double.
        fixture = std::make_unique<test::ShellFixture>(std::make_shared<DesktopUrlLauncher>());
        runTask(fixture->store->registerAccount(me, vocabulary::providerType::imapSmtp));
        // This message has an HTML body alone. Its link tests two things at once: "&amp;" has to
        // be decoded to "&", while "%C3%A9" has to stay percent-encoded.
        put("1", std::nullopt, QStringLiteral("<p>Visit <a href=\"https://shop.test/offer?id=7&amp;x=%C3%A9\">our shop</a>.</p>"));
        // This one has plain text alone, so the link must be recognised in the text; the comma
        // after "#part" does not belong to it.
        put("2", QStringLiteral("The notes: https://docs.test/page#part, thanks."), std::nullopt);
        runTask(fixture->mail().ensureRestored());
        window = fixture->start();
        ASSERT_NE(window, nullptr);
        // A width of 1300 is above the 1000 from which usesDesktopLayout() picks the desktop
        // layout.
        window->resize(1300, 800);
        fixture->application.router().go(QStringLiteral("/inbox"));
    }

    void installRecordingBrowser()
    {
        const QString script = home.filePath(QStringLiteral("record-link"));
        // The address is passed to printf as an argument, not as the format, so its percent signs
        // are written unchanged. Appending keeps the first link in the file when the second
        // arrives.
        write(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened().toUtf8() + "'\n");
        // A newly written file is not executable, and the desktop entry could not start it without
        // this.
        QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QDir(home.path()).mkpath(QStringLiteral("data/applications"));
        QDir(home.path()).mkpath(QStringLiteral("config"));
        // "%u" stands for a single address, which reaches the script as its first argument.
        write(home.filePath(QStringLiteral("data/applications/fenro-test-browser.desktop")),
              "[Desktop Entry]\nType=Application\nName=Recording browser\nExec=" + script.toUtf8()
                  + " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n");
        // The entry declares that it can handle both schemes; this list makes it the default for
        // them.
        write(home.filePath(QStringLiteral("config/mimeapps.list")),
              "[Default Applications]\nx-scheme-handler/http=fenro-test-browser.desktop\n"
              "x-scheme-handler/https=fenro-test-browser.desktop\n");
        environment.set("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
        environment.set("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        // The system-wide search paths also point into the temporary home, which keeps the
        // machine's own desktop entries and defaults out of the lookup.
        environment.set("XDG_DATA_DIRS", home.filePath(QStringLiteral("data")).toUtf8());
        environment.set("XDG_CONFIG_DIRS", home.filePath(QStringLiteral("config")).toUtf8());
        // xdg-open uses such variables to recognise a running desktop and pass the address to that
        // desktop's opener, and BROWSER can name a browser directly. With them unset, the generic
        // lookup through the files above applies.
        for (const char* desktop : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                    "GNOME_DESKTOP_SESSION_ID", "BROWSER", "DEFAULT_BROWSER"})
            environment.unset(desktop);
    }

    static void write(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        // A failed ASSERT returns from this helper alone; the caller carries on, though the test
        // is marked as failed.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QString opened() const { return home.filePath(QStringLiteral("opened.txt")); }

    QStringList openedLinks() const
    {
        QFile file(opened());
        // The file does not exist until the script has run once, so failing to open it means no
        // links so far.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    void put(const QString& remoteId, const std::optional<QString>& plain, const std::optional<QString>& html)
    {
        // The message is stored before its body, under the same account and remote id. The id also
        // sets the age, so it should be numeric: "1" is sent 60 seconds ago and "2" 120 seconds
        // ago.
        runTask(fixture->store->upsertMessage(StoredMessage{
            .accountId = me,
            .remoteId = remoteId,
            .fromAddress = QStringLiteral("news@shop.test"),
            .subject = QStringLiteral("Links ") + remoteId,
            .sentAt = fixture->clock->now().addSecs(-60 * remoteId.toInt()),
            .screeningState = vocabulary::screening::accepted,
        }));
        runTask(fixture->store->saveBody(me, remoteId, plain, html));
    }

    void clickLinkIn(const QString& remoteId, const QString& text)
    {
        // The row is found under the message's key with "row:" in front.
        const QString row = "row:" + me + "/" + remoteId;
        ASSERT_TRUE(waitFor([&] { return findShownItem(window, row) != nullptr; }));
        test::clickItem(window, findShownItem(window, row));
        const QString key = me + "/" + remoteId;
        // Waits for the text and not just for the body item, which may be there before its
        // document is filled. The body is then fetched again for the click, so no pointer from an
        // earlier try is used.
        ASSERT_TRUE(waitFor([&] {
            QQuickItem* body = test::shownSectionBody(window, key);
            return body && test::bodyDocument(body)->toPlainText().contains(text);
        }));
        test::clickText(window, test::shownSectionBody(window, key), text);
    }

    // Members are destroyed in reverse order: the fixture goes first, then the environment is
    // restored, and the folder that the variables pointed to is removed last.
    QTemporaryDir home;
    ScopedEnvironment environment;
    std::unique_ptr<test::ShellFixture> fixture;
    QQuickWindow* window = nullptr;
};

TEST_F(ReaderLinksDesktopTest, TheDesktopsBrowserReceivesExactlyEachLinksTarget)
{
    clickLinkIn("1", QStringLiteral("our shop"));
    // The script runs in a separate process started through the launcher, hence the long limit.
    ASSERT_TRUE(waitFor([&] { return openedLinks().size() == 1; }, std::chrono::seconds(15)));
    EXPECT_EQ(openedLinks(), QStringList{QStringLiteral("https://shop.test/offer?id=7&x=%C3%A9")});

    // The clicked text is just the front part of the link, yet the full target with "#part" is
    // expected.
    clickLinkIn("2", QStringLiteral("https://docs.test/page"));
    // The file is not cleared between clicks, so two lines are awaited; comparing both also shows
    // that the first link was not opened again.
    ASSERT_TRUE(waitFor([&] { return openedLinks().size() == 2; }, std::chrono::seconds(15)));
    EXPECT_EQ(openedLinks(), (QStringList{QStringLiteral("https://shop.test/offer?id=7&x=%C3%A9"),
                                          QStringLiteral("https://docs.test/page#part")}));
}

}  // namespace
}  // namespace fenro
