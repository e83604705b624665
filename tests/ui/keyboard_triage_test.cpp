#include "composer_fixture.h"
#include "support/smtp_sink.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

namespace fenro {
namespace {

using namespace std::chrono_literals;
using test::findShownItem;
using test::waitFor;

// Ten messages on the test Dovecot, triaged in the desktop inbox with the
// keyboard alone; each change is read back from the server over a connection
// of the test's own.
class KeyboardTriageTest : public test::ComposerFixture {
protected:
    static constexpr int messageCount = 10;

    void SetUp() override
    {
        ComposerFixture::SetUp();
        if (IsSkipped())
            return;
        config = mailbox(QStringLiteral("triage-"));
        std::vector<QByteArray> raws;
        // Message n is n minutes old: UID 10 (the last appended) is the newest.
        for (int n = messageCount; n >= 1; --n)
            raws.push_back(raw(n));
        ASSERT_TRUE(test::MailboxProbe(config).appendAll(raws)) << "the test Dovecot refused the messages";
        startApplication();
        auto store = test::runTask(application->container().messageStore());
        test::runTask(store->saveSenderRule(config.email, SenderRule{.type = RuleType::domain,
                                                                     .normalizedValue = QStringLiteral("navy.test"),
                                                                     .action = SenderAction::accept}));
        window->resize(1300, 800);
        test::runTask(application->container().mailController()->sync());
        ASSERT_TRUE(waitFor([&] { return row(1) != nullptr && row(messageCount) != nullptr; }, 30s))
            << "the inbox did not fill from the server";
        QTest::qWait(300);  // the list settles
    }

    static QString messageId(int n) { return QStringLiteral("<triage-%1@keys.test>").arg(n); }

    // The message appended as UID 11 - n, sent n minutes ago.
    static QByteArray raw(int n)
    {
        const QString date = QDateTime::currentDateTimeUtc().addSecs(-60 * n).toString(Qt::RFC2822Date);
        return QStringLiteral("From: Grace Hopper <grace@navy.test>\r\nTo: %1\r\nSubject: Triage %2\r\n"
                              "Message-ID: %3\r\nDate: %4\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n"
                              "Note number %2.\r\n")
            .arg(QStringLiteral("someone@keys.test"), QString::number(messageCount + 1 - n), messageId(n), date)
            .toUtf8();
    }

    // The row of UID `uid`, shown in the list.
    QQuickItem* row(int uid) const
    {
        return findShownItem(window, QStringLiteral("row:%1/%2").arg(config.email).arg(uid));
    }

    QString currentKey() const
    {
        return test::findItem(window, QStringLiteral("messageList"))->property("currentKey").toString();
    }

    QString keyOf(int uid) const { return QStringLiteral("%1/%2").arg(config.email).arg(uid); }

    void type(const char* keys) const
    {
        for (const char* key = keys; *key != '\0'; ++key)
            QTest::keyClick(window, *key);
    }

    // Where the message of UID `uid` lies on the server now ("" when nowhere
    // the test looks), its Message-ID being the one it was appended with.
    QString mailboxOf(int uid) const
    {
        const test::MailboxProbe probe(config);
        for (const char* mailbox : {"INBOX", "Archive", "Trash", "Junk"}) {
            if (!probe.find(mailbox, messageId(messageCount + 1 - uid)).empty())
                return QString::fromLatin1(mailbox);
        }
        return {};
    }

    bool serverFlagged(int uid, const char* flag) const
    {
        const test::MailboxProbe probe(config);
        const auto uids = probe.find("INBOX", messageId(messageCount + 1 - uid));
        if (uids.empty())
            return false;
        const auto flags = probe.flags(uids.front());
        return std::ranges::find(flags, QString::fromLatin1(flag)) != flags.end();
    }

    bool reachesTheServer(const std::function<bool()>& done) const { return waitFor(done, 60s); }

    bool snoozeShown() const { return findShownItem(window, QStringLiteral("snooze:pick")) != nullptr; }

    bool menuOpen() const
    {
        QQuickItem* entry = findShownItem(window, QStringLiteral("menuEntry:open"));
        return entry && entry->hasActiveFocus();
    }
};

TEST_F(KeyboardTriageTest, TriagesTenMessagesWithKeysAloneAndEachChangeReachesTheServer)
{
    // j makes the newest current, o opens it: the server marks it read.
    type("jo");
    ASSERT_EQ(currentKey(), keyOf(10));
    EXPECT_TRUE(reachesTheServer([&] { return serverFlagged(10, "\\Seen"); }));

    // e archives it; z takes that back; the next one became current meanwhile.
    type("e");
    ASSERT_TRUE(reachesTheServer([&] { return mailboxOf(10) == "Archive"; }));
    EXPECT_TRUE(waitFor([&] { return currentKey() == keyOf(9); }));
    type("z");
    ASSERT_TRUE(reachesTheServer([&] { return mailboxOf(10) == "INBOX"; }));

    // # trashes the current one, s stars the next.
    ASSERT_TRUE(waitFor([&] { return row(9) != nullptr && currentKey() == keyOf(9); }));
    type("#");
    ASSERT_TRUE(reachesTheServer([&] { return mailboxOf(9) == "Trash"; }));
    ASSERT_TRUE(waitFor([&] { return currentKey() == keyOf(8); }));
    type("s");
    EXPECT_TRUE(reachesTheServer([&] { return serverFlagged(8, "\\Flagged"); }));

    // The context menu by Shift+F10 and the snooze dialog by b, both left by Escape.
    QTest::keyClick(window, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(waitFor([&] { return menuOpen(); }));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !menuOpen() && row(8) && row(8)->hasActiveFocus(); }));
    type("b");
    ASSERT_TRUE(waitFor([&] { return snoozeShown(); }));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !snoozeShown() && row(8)->hasActiveFocus(); }));

    // r answers the current one: typing goes to the body, Ctrl+Enter sends.
    const QString marker = QStringLiteral("keys-%1").arg(QCoreApplication::applicationPid());
    type("r");
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* body = test::findItem(window, QStringLiteral("composerBody"));
        return body && body->hasActiveFocus() && application->composer().sheet()->canSend();
    }));
    for (const QChar character : marker)
        QTest::keyClick(window, character.toLatin1());
    QTest::keyClick(window, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return application->composer().sheet() == nullptr; })) << "the send was not taken";
    ASSERT_TRUE(waitFor([&] { return row(8) && row(8)->hasActiveFocus(); }));

    // x checks the current one, j and x another, e archives both.
    type("xjxe");
    ASSERT_TRUE(reachesTheServer([&] { return mailboxOf(8) == "Archive" && mailboxOf(7) == "Archive"; }));
    EXPECT_EQ(mailboxOf(6), "INBOX");
    EXPECT_TRUE(waitFor([&] { return currentKey() == keyOf(6); }));

    // The answer left through the SMTP server (the outbox holds it ten seconds first).
    EXPECT_TRUE(waitFor([&] { return !test::sinkMessagesWith(*peers, marker.toUtf8()).empty(); }, 60s))
        << "the SMTP server got no answer";
}

}  // namespace
}  // namespace fenro
