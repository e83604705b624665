#include "mail/imap/imap_smtp_provider.h"
#include "mail/provider/mail_protocol_exception.h"
#include "support/run_task.h"
#include "support/scripted_imap_server.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>

namespace fenro {
namespace {

using test::listLine;
using test::ScriptedImapServer;
using test::selectAnswer;

const QByteArray ok = "{tag} OK done\r\n";

// The provider against a scripted server, for what the Dovecot peers never
// do. Each test scripts the answers its path needs.
class ImapOddServerTest : public testing::Test {
protected:
    static ImapSmtpProvider providerFor(const ScriptedImapServer& server)
    {
        const ImapConfig settings{.email = QStringLiteral("odd@fenro.test"),
                                  .imapHost = QStringLiteral("127.0.0.1"),
                                  .imapPort = server.port(),
                                  .username = QStringLiteral("odd"),
                                  .password = QStringLiteral("secret")};
        return ImapSmtpProvider(settings.email, [settings]() -> QCoro::Task<std::shared_ptr<ImapSession>> {
            co_return std::make_shared<ImapSession>(settings);
        });
    }

    static bool receivedLine(const ScriptedImapServer& server, const QByteArray& line)
    {
        return server.received().contains(line);
    }

    static int countStarting(const ScriptedImapServer& server, const QByteArray& start)
    {
        const QByteArrayList lines = server.received();
        return static_cast<int>(
            std::count_if(lines.begin(), lines.end(), [&](const QByteArray& line) { return line.startsWith(start); }));
    }
};

struct MoveCase {
    const char* name;
    QByteArray capabilities;
    QByteArray moveAnswer;
};

// Without MOVE, and when the server refuses UID MOVE, a move is UID COPY,
// \Deleted and UID EXPUNGE of exactly that UID: a plain EXPUNGE would also
// purge what other clients flagged.
TEST_F(ImapOddServerTest, MovesByCopyAndExpungeOfOnlyOurUid)
{
    const MoveCase cases[] = {
        {"no MOVE", "UIDPLUS", ok},
        {"NO to UID MOVE", "UIDPLUS MOVE", "{tag} NO [CANNOT] Moves are not allowed here\r\n"},
    };
    for (const MoveCase& c : cases) {
        ScriptedImapServer server(c.capabilities);
        server.on("LIST", listLine("INBOX") + listLine("Trash", "\\Trash") + ok);
        server.on("SELECT", selectAnswer(3, 7, 4));
        server.on("UID MOVE", c.moveAnswer);
        server.on("UID COPY", "{tag} OK [COPYUID 11 3 1] Copied\r\n");
        server.on("UID STORE", "* 3 FETCH (UID 3 FLAGS (\\Deleted))\r\n" + ok);
        server.on("UID EXPUNGE", "* 3 EXPUNGE\r\n" + ok);
        ImapSmtpProvider provider = providerFor(server);

        test::runTask(provider.deleteMessage(QStringLiteral("3")));
        EXPECT_TRUE(receivedLine(server, "UID COPY 3 Trash")) << c.name;
        EXPECT_TRUE(receivedLine(server, "UID STORE 3 +FLAGS (\\Deleted)")) << c.name;
        EXPECT_TRUE(receivedLine(server, "UID EXPUNGE 3")) << c.name;
        EXPECT_FALSE(receivedLine(server, "EXPUNGE")) << c.name;
    }
}

// A server without special-use mailboxes and without any mailbox of a
// common special name mirrors INBOX alone.
TEST_F(ImapOddServerTest, WithoutSpecialMailboxesOnlyInboxIsMirrored)
{
    ScriptedImapServer server("UIDPLUS");
    server.on("LIST", listLine("INBOX") + listLine("Projects") + listLine("Receipts") + ok);
    server.on("SELECT", selectAnswer(2, 7, 3));
    server.on("UID SEARCH", "* SEARCH 1 2\r\n" + ok);
    server.on("UID FETCH", "* 1 FETCH (UID 1 RFC822.SIZE 120)\r\n* 2 FETCH (UID 2 RFC822.SIZE 130)\r\n" + ok);
    ImapSmtpProvider provider = providerFor(server);

    const SyncResult result = test::runTask(provider.synchronize({}));
    EXPECT_EQ(result.changedIds, (std::vector<QString>{"1", "2"}));
    EXPECT_EQ(countStarting(server, "SELECT"), 1);
    EXPECT_TRUE(receivedLine(server, "SELECT INBOX"));
}

// A server that marks no special mailbox, with its folders below an "INBOX."
// namespace, "." as delimiter and German names, as many hosted servers are
// set up: Trash, Sent and Archive are found by name and mirrored, and
// deleting moves the message into the server's Papierkorb.
TEST_F(ImapOddServerTest, WithoutSpecialUseTheLocalisedFoldersAreFoundByName)
{
    ScriptedImapServer server("UIDPLUS MOVE");
    server.on("LIST", "* LIST (\\HasChildren) \".\" INBOX\r\n" + listLine("INBOX.Papierkorb", {}, '.')
                          + listLine("INBOX.Gesendet", {}, '.') + listLine("INBOX.Archiv", {}, '.')
                          + listLine("INBOX.Spam", {}, '.') + listLine("INBOX.Projekte", {}, '.') + ok);
    server.on("SELECT", selectAnswer(0, 7, 1));
    server.on("UID SEARCH", "* SEARCH\r\n" + ok);
    server.on("UID FETCH", ok);
    server.on("UID MOVE", "{tag} OK [COPYUID 11 3 1] Moved\r\n");
    ImapSmtpProvider provider = providerFor(server);

    test::runTask(provider.synchronize({}));
    for (const QByteArray mailbox : {"INBOX", "\"INBOX.Papierkorb\"", "\"INBOX.Gesendet\"", "\"INBOX.Archiv\""})
        EXPECT_TRUE(receivedLine(server, "SELECT " + mailbox)) << mailbox.constData();
    EXPECT_FALSE(receivedLine(server, "SELECT \"INBOX.Spam\"")) << "junk is mirrored nowhere";

    test::runTask(provider.deleteMessage(QStringLiteral("3")));
    EXPECT_TRUE(receivedLine(server, "UID MOVE 3 \"INBOX.Papierkorb\""));
}

// Another mailbox's UIDVALIDITY changed between two passes: its UIDs name
// other messages now, so the whole account starts over.
TEST_F(ImapOddServerTest, AChangedUidValidityOfAnyMirroredMailboxResetsTheAccount)
{
    ScriptedImapServer server("UIDPLUS");
    server.on("LIST", listLine("INBOX") + listLine("Sent", "\\Sent") + ok);
    server.on("SELECT", [](const QByteArray& mailbox) {
        return mailbox == "INBOX" ? selectAnswer(2, 7, 3) : selectAnswer(1, 9, 2);
    });
    server.on("UID FETCH", [](const QByteArray& arguments) {
        if (arguments.contains("FLAGS"))
            return "* 1 FETCH (UID 1 FLAGS (\\Seen))\r\n* 2 FETCH (UID 2 FLAGS ())\r\n" + ok;
        return "* 2 FETCH (UID 2 RFC822.SIZE 100)\r\n" + ok;
    });
    ImapSmtpProvider provider = providerFor(server);
    SyncCursorData cursor;
    cursor.values = nlohmann::ordered_json::parse(R"({
        "uidValidity": 7, "highestUid": 2, "lowestUid": 1, "knownMessages": 2, "highestModSeq": 0,
        "mailboxes": {"SENT": {"uidValidity": 5, "highestUid": 1, "lowestUid": 1, "knownMessages": 1, "highestModSeq": 0}}
    })");

    const SyncResult result = test::runTask(provider.synchronize(cursor));
    EXPECT_TRUE(result.reset);
    EXPECT_TRUE(result.changedIds.empty());
    EXPECT_FALSE(result.cursor.values.contains("uidValidity")) << "INBOX starts again too";
    EXPECT_EQ(result.cursor.values["mailboxes"]["SENT"]["uidValidity"], 9);
    EXPECT_EQ(result.cursor.values["mailboxes"]["SENT"]["highestUid"], 0);
}

// A connection dropped in the middle of a message fails the fetch; the next
// one connects again and gets the message whole.
TEST_F(ImapOddServerTest, AConnectionDroppedMidFetchFailsAndTheNextFetchReconnects)
{
    ScriptedImapServer server("UIDPLUS");
    server.on("SELECT", selectAnswer(1, 7, 2));
    const QByteArray message = "From: a@example.com\r\nSubject: whole\r\n\r\nbody\r\n";
    int bodyFetches = 0;
    server.on("UID FETCH", [&](const QByteArray& arguments) -> QByteArray {
        if (arguments.contains("RFC822.SIZE"))
            return "* 1 FETCH (UID 1 RFC822.SIZE " + QByteArray::number(message.size()) + ")\r\n" + ok;
        if (++bodyFetches == 1)
            return "* 1 FETCH (UID 1 FLAGS () BODY[] {" + QByteArray::number(message.size()) + "}\r\nFrom: a@ex"
                   + ScriptedImapServer::dropConnection;
        return "* 1 FETCH (UID 1 FLAGS (\\Seen) BODY[] {" + QByteArray::number(message.size()) + "}\r\n" + message
               + ")\r\n" + ok;
    });
    ImapSmtpProvider provider = providerFor(server);

    EXPECT_THROW(test::runTask(provider.fetchMessages({QStringLiteral("1")})), MailProtocolException);
    const std::vector<MailMessage> fetched = test::runTask(provider.fetchMessages({QStringLiteral("1")}));
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_EQ(fetched[0].subject, QStringLiteral("whole"));
    EXPECT_EQ(fetched[0].serverState.isRead, true);
    EXPECT_EQ(server.connections(), 2);
}

// An IDLE the server never answers is no change: the wait stays quiet until
// it is ended, and DONE closes it. A server without IDLE leaves the account
// to the periodic pass.
TEST_F(ImapOddServerTest, IdleWithoutUpdatesStaysQuietAndNoIdleMeansNoPush)
{
    for (const bool idle : {true, false}) {
        ScriptedImapServer server(idle ? "UIDPLUS IDLE" : "UIDPLUS");
        server.on("SELECT", selectAnswer(0, 7, 1));
        ImapSmtpProvider provider = providerFor(server);
        EXPECT_EQ(test::runTask(provider.waitForInboxChange()), InboxWait::changed) << "the first look";
        if (!idle) {
            EXPECT_EQ(test::runTask(provider.waitForInboxChange()), InboxWait::unsupported);
            EXPECT_FALSE(receivedLine(server, "IDLE"));
            continue;
        }
        QTimer::singleShot(std::chrono::milliseconds(1500), [&] { provider.stopWaiting(); });
        EXPECT_EQ(test::runTask(provider.waitForInboxChange(), std::chrono::seconds(10)), InboxWait::quiet);
        EXPECT_TRUE(receivedLine(server, "IDLE"));
        EXPECT_TRUE(receivedLine(server, "DONE"));
    }
}

// A server may send news in the same packet as IDLE's continuation, as
// Dovecot does for mail that came between the SELECT and the IDLE: it counts
// as a change at once, not after the wait ends.
TEST_F(ImapOddServerTest, NewsSentWithTheIdleContinuationWakesTheWait)
{
    ScriptedImapServer server("UIDPLUS IDLE");
    server.on("SELECT", selectAnswer(0, 7, 1));
    server.on("IDLE", "+ idling\r\n* 1 EXISTS\r\n");
    ImapSmtpProvider provider = providerFor(server);
    ASSERT_EQ(test::runTask(provider.waitForInboxChange()), InboxWait::changed) << "the first look";

    QTimer::singleShot(std::chrono::seconds(5), [&] { provider.stopWaiting(); });
    EXPECT_EQ(test::runTask(provider.waitForInboxChange(), std::chrono::seconds(10)), InboxWait::changed);
    EXPECT_TRUE(receivedLine(server, "DONE"));
}

}  // namespace
}  // namespace fenro
