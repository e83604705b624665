/*
 * Runs the real fenro-cli program as a child process and checks its exit codes, its output and the
 * mail that reaches the test servers. Commands of one test share a temporary profile, so a later
 * command sees the accounts, messages and decisions of the earlier ones, and their order matters.
 * Mailbox names, subjects and addresses often carry the process id, which keeps one run's mail
 * apart from another's on the shared servers. Exit code 1 stands for a command that failed, 2 for
 * a command line that was not understood.
 */
#include "support/fixtures.h"
#include "mime/calendar_invitation.h"
#include "mime/mime_message_parser.h"
#include "support/mail_peers.h"
#include "support/smtp_sink.h"
#include "support/smtp_sink.h"
#include "support/qt_printers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

namespace fenro {
namespace {

using Json = nlohmann::ordered_json;

int countWithSubject(const Json& listed, const QString& subject)
{
    int count = 0;
    for (const Json& message : listed)
        count += message["subject"] == subject.toStdString() ? 1 : 0;
    return count;
}

// What one finished command left behind. json() throws when the output is not valid JSON, so a
// command that printed something else fails the test at that point.
struct CliRun {
    int exitCode = -1;
    QString out{};
    QString err{};

    Json json() const { return Json::parse(out.toStdString()); }
};

// fenro-cli driven as a user would, on a profile of its own, against the
// test Dovecot, the SMTP sink and the test keyring.
class FenroCliTest : public testing::Test {
protected:
    // Skipping here also skips the test body, so the tests can use `peers_` without checking it.
    void SetUp() override
    {
        peers_ = test::mailPeers();
        if (!peers_ || !qEnvironmentVariableIsSet("FENRO_TEST_KEYRING"))
            GTEST_SKIP() << "The mail and keyring test peers are not running (start the tests with scripts/test).";
        ASSERT_TRUE(profile_.isValid());
        // A mailbox of this run's own, whose login the SMTP sink takes too.
        mailbox_ = test::sendingMailboxConfig(*peers_, QStringLiteral("cli-%1").arg(QCoreApplication::applicationPid()));
        email_ = mailbox_.email;
    }

    // Runs one command to its end and blocks meanwhile, so it does not suit a command that keeps
    // running, such as watch. The input goes to the command's standard input; a password, when
    // given, goes through the environment.
    CliRun cli(QStringList arguments, const QByteArray& input = {}, const QString& password = {}) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A password set in the developer's own environment would otherwise reach every command
        // and hide what a test does or does not supply.
        environment.remove(QStringLiteral("FENRO_IMAP_PASSWORD"));
        if (!password.isEmpty())
            environment.insert(QStringLiteral("FENRO_IMAP_PASSWORD"), password);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(FENRO_CLI), QStringList{"--data-dir", profile_.path()} + arguments);
        process.write(input);
        // Closing the channel gives the command an end of input; one that reads its standard input
        // to the end would otherwise wait for more.
        process.closeWriteChannel();
        if (!process.waitForFinished(60000))
            process.kill();
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Each flag is directly followed by its value, which lets a test change one by writing to
    // indexOf(flag) + 1. The password is left out on purpose: callers pass it through the
    // environment or standard input.
    QStringList connectArguments() const
    {
        return {"connect-imap", "--email", email_, "--imap-host", peers_->host,
                "--imap-port", QString::number(peers_->imapPort), "--username", mailbox_.username,
                "--smtp-port", QString::number(peers_->smtpPort)};
    }

    std::optional<test::MailPeers> peers_;
    // Each test gets a new fixture object and with it a new, empty directory, so no account
    // carries over from one test to the next.
    QTemporaryDir profile_;
    ImapConfig mailbox_;
    QString email_;
};

// Follows one message through the program: screened on arrival, hidden from search, accepted,
// found, shown and thereby read. Sending is checked last, on the same profile.
TEST_F(FenroCliTest, ConnectsSynchronisesListsSearchesShowsAndSends)
{
    const CliRun connected = cli(connectArguments(), {}, peers_->password);
    ASSERT_EQ(connected.exitCode, 0) << connected.err.toStdString();
    EXPECT_EQ(connected.out, "Connected " + email_ + ".\n");
    // Mail that arrives after the account was connected is screened.
    ASSERT_TRUE(test::MailboxProbe(mailbox_).append(test::fixture(QStringLiteral("mail/rich.eml"))));

    const CliRun accounts = cli({"accounts", "--json"});
    EXPECT_EQ(accounts.json(), Json::parse(R"([{"account":")" + email_.toStdString() + R"(","providerType":"imap_smtp"}])"));

    const CliRun synced = cli({"sync"});
    EXPECT_EQ(synced.exitCode, 0) << synced.err.toStdString();

    // The store's counts of every folder, and the stranger waiting in Screening.
    const Json folders = cli({"folders", "--json"}).json();
    // A folder missing from the list gives a null value, so the comparisons below fail with a
    // message instead of reading past the end.
    const auto row = [&](const char* folder) {
        const auto found = std::find_if(folders.begin(), folders.end(),
                                        [&](const Json& each) { return each["folder"] == folder; });
        return found == folders.end() ? Json() : *found;
    };
    EXPECT_EQ(row("Screening"), Json::parse(R"({"account":")" + email_.toStdString()
                                            + R"(","folder":"Screening","total":1,"unread":1})"));
    EXPECT_EQ(row("ARCHIVE")["total"], 0);
    // Compares the two counts instead of naming a number, so the check holds however many messages
    // the inbox has.
    EXPECT_EQ(row("INBOX")["unread"], row("INBOX")["total"]);

    const CliRun limited = cli({"list", "--json", "--limit", "1"});
    ASSERT_EQ(limited.exitCode, 0) << limited.err.toStdString();
    EXPECT_EQ(limited.json().size(), 1u);

    // A new sender waits in Screening, where search does not look.
    const CliRun listed = cli({"list", "--json"});
    const Json all = listed.json();
    // Looks the message up by its sender, so its position in the list does not matter.
    const auto appended = std::find_if(all.begin(), all.end(), [](const Json& listedMessage) {
        return listedMessage["from"] == "juergen@example.org";
    });
    ASSERT_NE(appended, all.end());
    const Json message = *appended;
    EXPECT_EQ(message["account"], email_.toStdString());
    EXPECT_EQ(message["from"], "juergen@example.org");
    EXPECT_EQ(message["subject"], "Grüße aus Köln and more");
    EXPECT_EQ(message["screening"], "pending");
    EXPECT_EQ(message["isRead"], false);
    const QString key = QString::fromStdString(message["key"].get<std::string>());
    // Each call runs the search command anew, so the same query can be compared before and after
    // the sender is accepted and the message is shown.
    auto search = [&] { return cli({"search", QString::fromUtf8("Köln"), "--json"}); };
    EXPECT_EQ(search().json(), Json::array());

    // With --domain the decision covers the sender's whole domain, so the answer names example.org
    // and not the single address.
    EXPECT_EQ(cli({"accept", key, "--domain", "--json"}).json(),
              Json::parse(R"({"type":"domain","value":"example.org","action":"accept"})"));
    const CliRun found = search();
    ASSERT_EQ(found.exitCode, 0) << found.err.toStdString();
    ASSERT_EQ(found.json().size(), 1u);
    EXPECT_EQ(found.json()[0]["key"], key.toStdString());
    EXPECT_EQ(found.json()[0]["screening"], "accepted");
    EXPECT_EQ(found.json()[0]["folder"], "INBOX");
    // Combines a sender operator, a plain word, an excluded word and a folder. The lower-case word
    // still has to find "Köln" in the subject.
    const CliRun narrowed = cli({"search", QString::fromUtf8("from:juergen köln -nowhere in:inbox")});
    ASSERT_EQ(narrowed.exitCode, 0) << narrowed.err.toStdString();
    EXPECT_TRUE(narrowed.out.startsWith(key + "\tINBOX\t")) << narrowed.out.toStdString();
    // The same word finds nothing here because the accepted message is in the inbox, not in the
    // archive.
    EXPECT_EQ(cli({"search", QString::fromUtf8("köln in:archive"), "--json"}).json(), Json::array());
    // An unknown operator is reported as an error with a suggestion; it is not searched for as
    // plain text.
    const CliRun malformed = cli({"search", "frm:juergen"});
    EXPECT_EQ(malformed.exitCode, 1);
    EXPECT_EQ(malformed.err, QString::fromUtf8("fenro-cli: Unknown operator 'frm:' — did you mean from:?\n"));

    const CliRun shown = cli({"show", key, "--json"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    EXPECT_EQ(shown.json()["plainText"], "Schöne Grüße");
    EXPECT_EQ(shown.json()["attachments"].size(), 2u);
    // Showing the message marked it as read: `isRead` was false in the listing above.
    EXPECT_EQ(search().json()[0]["isRead"], true);
    EXPECT_TRUE(cli({"show", key}).out.contains(QString::fromUtf8("Schöne Grüße")));

    // The process id makes the subject unique to this run, so the counts of exactly one below are
    // not disturbed by messages of other runs.
    const QString subject = QStringLiteral("from the command line %1").arg(QCoreApplication::applicationPid());
    const CliRun sent = cli({"send", "--to", "friend@example.com", "--subject", subject}, "Hello from the CLI.\n");
    ASSERT_EQ(sent.exitCode, 0) << sent.err.toStdString();
    // The message is filed in Sent once.
    EXPECT_EQ(countWithSubject(cli({"list", "--folder", "sent", "--json"}).json(), subject), 1);
    EXPECT_EQ(test::sinkMessagesWith(*peers_, subject.toUtf8()).size(), 1u) << "the SMTP sink never received the message";
}

TEST_F(FenroCliTest, AWrongPasswordConnectsNothingAndBadCommandLinesAreRefused)
{
    // The wrong password is given on standard input this time, since cli() sets no password
    // variable without its third argument.
    const CliRun refused = cli(connectArguments(), "wrong-password\n");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.startsWith("fenro-cli: Could not connect: ")) << refused.err.toStdString();
    // A failed login must not leave a half-connected account in the profile.
    EXPECT_EQ(cli({"accounts", "--json"}).json(), Json::array());

    const CliRun missing = cli({"show", email_ + "/999"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "fenro-cli: There is no message " + email_ + "/999.\n");
    // Without a connected account there is nothing to synchronise, and sync reports that as a
    // failure.
    EXPECT_EQ(cli({"sync"}).exitCode, 1);

    // Command lines that must be refused with the usage text: a password given as an argument, a
    // folder that list does not take, a limit of 0, a missing recipient, a missing query and an
    // unknown command.
    const QList<QStringList> misuses = {
        {"connect-imap", "--email", "a@b.c", "--imap-host", "h", "--password", "secret"},
        {"list", "--folder", "Drafts"},
        {"list", "--limit", "0"},
        {"send", "--subject", "no recipient"},
        {"search"},
        {"frobnicate"},
    };
    for (const QStringList& arguments : misuses) {
        const CliRun run = cli(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains("Usage: fenro-cli")) << arguments.join(' ').toStdString();
        // The first command line carries this word as a password, and the error text must not
        // repeat it.
        EXPECT_FALSE(run.err.contains("secret"));
    }
}

TEST_F(FenroCliTest, AMessageThatCannotBeSentStaysInTheOutboxAndTheExitSaysSo)
{
    QStringList arguments = connectArguments();
    arguments[arguments.indexOf("--email") + 1] = "outbox-" + email_;
    // Nothing listens on the discard port of the loopback address.
    arguments[arguments.indexOf("--smtp-port") + 1] = "9";
    // Connecting is expected to succeed although the SMTP port is dead, so the failure shows up
    // only when a message is sent.
    ASSERT_EQ(cli(arguments, {}, peers_->password).exitCode, 0);

    const CliRun refused = cli({"send", "--to", "friend@example.com", "--subject", "stuck"}, "body\n");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err,
              "fenro-cli: The message could not be sent. It waits in the outbox and goes with the next sync.\n");
    // A message that is still waiting in the outbox must not be listed as sent.
    EXPECT_EQ(countWithSubject(cli({"list", "--folder", "SENT", "--json"}).json(), "stuck"), 0);
}

// Reads whole lines from the running process until one contains `marker` or
// `limit` passes; returns every line read.
QStringList linesUntil(QProcess& process, const QString& marker, std::chrono::milliseconds limit)
{
    QStringList lines;
    QDeadlineTimer deadline(limit);
    while (!deadline.hasExpired()) {
        // Takes whole lines only; an unfinished line stays in the process buffer until the rest of
        // it arrives.
        while (process.canReadLine())
            lines << QString::fromUtf8(process.readLine()).trimmed();
        if (std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(marker); }))
            break;
        // Keeps the wait at 1 ms or more, because a negative time such as -1 would make Qt wait
        // without a limit.
        process.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
    return lines;
}

// watch stays connected: mail appended by another client after it started
// arrives through IDLE (the periodic pass is minutes away) and is printed as
// one line of JSON, its control characters escaped.
TEST_F(FenroCliTest, WatchPrintsEachArrivingMessageAsOneJsonLine)
{
    QStringList arguments = connectArguments();
    // A separate mail user gives this test a mailbox apart from the one the fixture set up, so the
    // messages appended here are the ones that watch should print.
    const QString user = QStringLiteral("watch-%1").arg(QCoreApplication::applicationPid());
    arguments[arguments.indexOf("--email") + 1] = "watch-" + email_;
    arguments[arguments.indexOf("--username") + 1] = user;
    ASSERT_EQ(cli(arguments, {}, peers_->password).exitCode, 0);
    const test::MailboxProbe probe(test::mailboxConfig(*peers_, user));
    ASSERT_TRUE(probe.append("From: early@example.com\r\nSubject: before watching\r\n\r\nearly\r\n"));

    // Started directly and not through cli(), which would wait for a process that is meant to keep
    // running.
    QProcess watch;
    watch.start(QStringLiteral(FENRO_CLI), {"--data-dir", profile_.path(), "watch"});
    const QStringList early = linesUntil(watch, "before watching", std::chrono::seconds(30));
    ASSERT_EQ(early.size(), 1) << early.join('\n').toStdString();
    // Time for the pass after the first look and for IDLE to begin.
    linesUntil(watch, "nothing", std::chrono::seconds(3));

    // The subject contains an escape character that starts a terminal colour sequence. Printed
    // raw, it would act on the user's terminal.
    ASSERT_TRUE(probe.append("From: pushed@example.com\r\nSubject: pushed \x1b[31mred\r\n\r\nnew\r\n"));
    const QStringList pushed = linesUntil(watch, "pushed", std::chrono::seconds(20));
    // The watching process does not end by itself. Waiting after the kill makes sure it is gone
    // before the QProcess object is destroyed.
    watch.kill();
    watch.waitForFinished();
    // Exactly one line shows that the new message was printed once and that the earlier one was
    // not printed again.
    ASSERT_EQ(pushed.size(), 1) << pushed.join('\n').toStdString();
    EXPECT_FALSE(pushed[0].contains(QChar(0x1b)));
    const Json message = Json::parse(pushed[0].toStdString());
    EXPECT_EQ(message["from"], "pushed@example.com");
    // Checks just the text before the control character, leaving open how the rest of the subject
    // is shown.
    EXPECT_TRUE(QString::fromStdString(message["subject"].get<std::string>()).startsWith("pushed "));
    EXPECT_EQ(message["account"], ("watch-" + email_).toStdString());
}

// Returns the key of the first message with exactly this subject, or an empty string when there is
// none.
QString keyWithSubject(const Json& listed, const QString& subject)
{
    for (const Json& message : listed) {
        if (message["subject"] == subject.toStdString())
            return QString::fromStdString(message["key"].get<std::string>());
    }
    return {};
}

// The list's unsubscribe address and the invitation's organiser get their
// messages from the account that received the mail, through the SMTP peer;
// the answer's calendar object, read back from the delivered bytes, answers
// the invitation it was asked for.
TEST_F(FenroCliTest, LeavesAListByMailAndAnswersAnInvitationFromTheReceivingAccount)
{
    const QString run = QString::number(QCoreApplication::applicationPid());
    const QString user = QStringLiteral("%1@answers-%2.test").arg(peers_->smtpUser, run);
    QStringList arguments = connectArguments();
    arguments[arguments.indexOf("--email") + 1] = "answers-" + email_;
    arguments[arguments.indexOf("--username") + 1] = user;
    ASSERT_EQ(cli(arguments, {}, peers_->password).exitCode, 0);
    const QString account = "answers-" + email_;
    const QString leaveAddress = "leave-" + run + "@lists.fenro.test";
    const QString organiser = "organiser-" + run + "@calendar.fenro.test";
    QByteArray ics = test::fixture(QStringLiteral("calendar/google_request.ics"));
    // Puts this run's addresses into the fixture, so the connected account is the one invited and
    // the answer goes to an organiser address that no other run uses.
    ics.replace("ada@fenro.test", account.toUtf8()).replace("grace@calendar.example", organiser.toUtf8());

    const test::MailboxProbe probe(test::mailboxConfig(*peers_, user));
    // The unsubscribe address asks for a subject of its own, written percent-encoded.
    // "unsubscribe%20weekly" has to arrive as "unsubscribe weekly", which is checked on the
    // delivered message below.
    ASSERT_TRUE(probe.append(("From: news@lists.fenro.test\r\nSubject: weekly news\r\nList-Id: <weekly.lists.fenro.test>\r\n"
                              "List-Unsubscribe: <mailto:" + leaveAddress + "?subject=unsubscribe%20weekly>\r\n\r\nNews.\r\n")
                                 .toUtf8()));
    // The invitation is one alternative of a multipart message, next to a plain text part, with
    // its calendar method named in the content type.
    ASSERT_TRUE(probe.append("From: Grace <" + organiser.toUtf8() + ">\r\nSubject: Invitation: Planning\r\nMIME-Version: 1.0\r\n"
                             "Content-Type: multipart/alternative; boundary=b\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\n"
                             "You are invited.\r\n--b\r\nContent-Type: text/calendar; charset=UTF-8; method=REQUEST\r\n\r\n"
                             + ics + "\r\n--b--\r\n"));
    ASSERT_EQ(cli({"sync"}).exitCode, 0);
    const Json listed = cli({"list", "--json"}).json();

    const CliRun left = cli({"unsubscribe", keyWithSubject(listed, "weekly news")});
    ASSERT_EQ(left.exitCode, 0) << left.err.toStdString();
    EXPECT_EQ(left.out, "Left the list (mail).\n");
    const auto leaving = test::sinkMessagesTo(*peers_, leaveAddress);
    ASSERT_EQ(leaving.size(), 1u);
    // The sender has to be the account's address, which differs from the user name that it logs in
    // with.
    EXPECT_EQ(leaving[0].from, account);
    EXPECT_EQ(parseMimeMessage(leaving[0].raw).subject, "unsubscribe weekly");

    const CliRun answered =
        cli({"reply-invite", keyWithSubject(listed, "Invitation: Planning"), "accept", "--comment", "Glad to"});
    ASSERT_EQ(answered.exitCode, 0) << answered.err.toStdString();
    const auto answers = test::sinkMessagesTo(*peers_, organiser);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].from, account);
    const MailMessage answer = parseMimeMessage(answers[0].raw);
    EXPECT_EQ(answer.subject, "Accepted: Planning");
    ASSERT_EQ(answer.attachments.size(), 1u);
    const auto reply = parseCalendarInvitation(mimePartContent(answers[0].raw, answer.attachments[0].id).value_or(""));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->method, "REPLY");
    // The uid has to be the one from the invitation fixture, because that is how a calendar
    // matches an answer to its event.
    EXPECT_EQ(reply->uid, "4k3j2h1g0f@google.com");
    // The answer names just the attendee who is answering, with the new participation.
    ASSERT_EQ(reply->attendees.size(), 1u);
    EXPECT_EQ(reply->attendees[0].address, account);
    EXPECT_EQ(reply->attendees[0].participation, Participation::accepted);
}

}  // namespace
}  // namespace fenro
