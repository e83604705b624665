/*
 * Drives the IMAP and SMTP clients over STARTTLS and checks that a connection either reaches TLS
 * or fails with a text that names the cause. The first two tests use a scripted server: a lambda
 * supplies the reply to a received line, the failure text is compared with a table, and the lines
 * the server received are then searched for credentials. The fixture tests use running peers,
 * starting from the same settings with the peers' ports and login filled in, and are skipped when
 * those peers are absent.
 */
#include "mail/imap/imap_connection.h"
#include "mail/imap/login_refusal.h"
#include "mail/provider/mail_protocol_exception.h"
#include "mail/imap/smtp_submission.h"
#include "support/local_http_server.h"
#include "support/mail_peers.h"
#include "support/smtp_sink.h"
#include "support/scripted_line_server.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QUuid>
#include <QFileInfo>
#include <QSslCertificate>

namespace fenro {
namespace {

using test::ScriptedLineServer;

// The login test replaces the exact text "Subject: STARTTLS" with a subject of its own. If this
// subject changes, that replacement finds nothing and the later search of the sink comes back
// empty.
const QByteArray message = "From: me@fenro.test\r\nTo: you@fenro.test\r\nSubject: STARTTLS\r\n\r\nhello\r\n";

// The IMAP tag of a command line ("A1 STARTTLS" -> "A1").
QByteArray tagOf(const QByteArray& line)
{
    return line.left(line.indexOf(' '));
}

// The address, the user name and the password all contain the word "secret", which is what
// expectNothingSecretSent looks for. Values without that word would let a leak go unnoticed. A
// caller that uses one protocol passes 0 as the port of the other.
ImapConfig startTlsSettings(int imapPort, int smtpPort)
{
    return ImapConfig{.email = QStringLiteral("secret-user@fenro.test"),
                      .imapHost = QStringLiteral("127.0.0.1"),
                      .imapPort = imapPort,
                      .imapSecurity = TransportSecurity::StartTls,
                      .username = QStringLiteral("secret-user"),
                      .password = QStringLiteral("secret-password"),
                      .smtpPort = smtpPort,
                      .smtpSecurity = TransportSecurity::StartTls};
}

// Nothing that identifies the user went over the plain connection.
void expectNothingSecretSent(const ScriptedLineServer& server)
{
    for (const QByteArray& line : server.received()) {
        EXPECT_FALSE(line.contains("secret")) << line.constData();
        // An IMAP command has a tag before it, as in "a1 login x", so LOGIN is looked for anywhere
        // in the line. The SMTP command AUTH stands at the start. Upper-casing makes both checks
        // independent of how the client spells them.
        EXPECT_FALSE(line.toUpper().contains("LOGIN") || line.toUpper().startsWith("AUTH")) << line.constData();
    }
}

// Returns an empty string when the call succeeds, so an unexpected success fails the caller's
// search for the expected words. An exception of another type is not caught here and fails the
// test by itself.
template <typename Call>
QString failureOf(Call call)
{
    try {
        call();
    } catch (const MailProtocolException& error) {
        return error.text();
    }
    return {};
}

// Servers that do not switch to TLS as they must. No real server in the test
// peers misbehaves like this, so a scripted one plays the attacker.
TEST(StartTlsRefusal, RefusesImapServersThatSkipOrSubvertTheSwitch)
{
    struct Case {
        const char* name;
        QByteArray greeting;
        std::function<QByteArray(const QByteArray&)> answer;
        const char* expected;
    };
    // The injected line is sent together with the tagged OK, still in plain text: "A1 STARTTLS"
    // gets "A1 OK begin TLS" and a capability line behind it. The client must refuse rather than
    // read that line later as if it had come through TLS. PREAUTH claims a session that is already
    // logged in, a state in which IMAP does not allow STARTTLS.
    const Case cases[] = {
        {"no STARTTLS", "* OK ready\r\n",
         [](const QByteArray& line) { return tagOf(line) + " BAD unknown command\r\n"; }, "does not offer STARTTLS"},
        {"response injected after the OK", "* OK ready\r\n",
         [](const QByteArray& line) {
             return tagOf(line) + " OK begin TLS\r\n* OK [CAPABILITY IMAP4rev1 AUTH=PLAIN] injected\r\n";
         },
         "sent data that was not asked for"},
        {"answer sent before the command", "* OK ready\r\nA1 OK begin TLS\r\n",
         [](const QByteArray& line) { return tagOf(line) + " OK begin TLS\r\n"; }, "sent data that was not asked for"},
        {"PREAUTH", "* PREAUTH already in\r\n", [](const QByteArray&) { return QByteArray("* BYE\r\n"); }, "PREAUTH"},
    };
    for (const Case& c : cases) {
        // A new server per case keeps received() limited to the lines of that case.
        ScriptedLineServer server(c.greeting, c.answer);
        ImapConfig settings = startTlsSettings(server.port(), 0);
        try {
            // The constructor does the connecting, so reaching the next statement already means
            // that the refusal did not happen.
            ImapConnection connection(settings);
            ADD_FAILURE() << c.name << ": connected";
        } catch (const StartTlsException& error) {
            EXPECT_TRUE(error.text().contains(QLatin1String(c.expected))) << c.name << ": " << error.what();
        }
        expectNothingSecretSent(server);
    }
}

TEST(StartTlsRefusal, RefusesSmtpServersThatSkipOrSubvertTheSwitch)
{
    struct Case {
        const char* name;
        std::function<QByteArray(const QByteArray&)> answer;
        const char* expected;
    };
    const Case cases[] = {
        {"no STARTTLS",
         [](const QByteArray& line) {
             // AUTH is offered although STARTTLS is not, so a client that fell back to plain text
             // would have a way to send the password, and the check after the call would see it.
             return line.startsWith("EHLO") ? QByteArray("250-sink\r\n250 AUTH PLAIN LOGIN\r\n")
                                            : QByteArray("221 bye\r\n");
         },
         "does not offer STARTTLS"},
        {"response injected after the 220",
         [](const QByteArray& line) {
             if (line.startsWith("EHLO"))
                 return QByteArray("250-sink\r\n250 STARTTLS\r\n");
             // The line reaches the lambda without its line ending, which is why a plain
             // comparison works. The extra 250 lines look like an answer to a second EHLO, the one
             // a client sends after the switch.
             if (line == "STARTTLS")
                 return QByteArray("220 go ahead\r\n250-injected\r\n250 AUTH PLAIN\r\n");
             return QByteArray("221 bye\r\n");
         },
         "sent data that was not asked for"},
    };
    for (const Case& c : cases) {
        ScriptedLineServer server("220 sink ready\r\n", c.answer);
        const QString failure = failureOf([&] {
            submitMessage(startTlsSettings(0, server.port()), QStringLiteral("me@fenro.test"),
                          {QStringLiteral("you@fenro.test")}, message);
        });
        EXPECT_TRUE(failure.contains(QLatin1String(c.expected))) << c.name << ": " << failure.toStdString();
        expectNothingSecretSent(server);
    }
}

// Against the test peers: STARTTLS works end to end, and each failure says
// what a person can do about it.
class MailConnectionSecurityTest : public testing::Test {
protected:
    void SetUp() override
    {
        peers_ = test::mailPeers();
        // Port 0 means that the peers run without STARTTLS listeners. Skipping here keeps the test
        // bodies from running, so they can use peers_ without checking it.
        if (!peers_ || peers_->imapStartTlsPort == 0)
            GTEST_SKIP()
                << "The mail test peers with STARTTLS listeners are not running (start them with scripts/test).";
    }

    ImapConfig peerSettings() const
    {
        ImapConfig settings = startTlsSettings(peers_->imapStartTlsPort, peers_->smtpStartTlsPort);
        // One user name and password serve both protocols, so the peers' SMTP user must also be
        // able to log in over IMAP.
        settings.username = peers_->smtpUser;
        settings.password = peers_->password;
        return settings;
    }

    std::optional<test::MailPeers> peers_;
};

TEST_F(MailConnectionSecurityTest, LogsInAndSubmitsOverStartTls)
{
    const ImapConfig settings = peerSettings();
    {
        const ImapConnection connection(settings);
        EXPECT_NE(connection.client(), nullptr);
    }
    // Other tests share the sink, so the message is known by a subject of its own.
    const QByteArray subject = "STARTTLS " + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    // The replacement works on a copy because it changes the array in place and the shared message
    // is constant. Finding exactly one message afterwards shows that it arrived and was not
    // submitted twice.
    submitMessage(settings, QStringLiteral("me@fenro.test"), {QStringLiteral("you@fenro.test")},
                  QByteArray(message).replace("Subject: STARTTLS", "Subject: " + subject));
    EXPECT_EQ(test::sinkMessagesWith(*peers_, subject).size(), 1u);
}

TEST_F(MailConnectionSecurityTest, EachFailureSaysWhatToDo)
{
    const QString serverPem = QFileInfo(peers_->caFile).dir().filePath(QStringLiteral("server.pem"));
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(serverPem);
    ASSERT_FALSE(certificates.isEmpty());
    // Gives the SHA-256 digest as upper-case hex pairs with colons, in the form "AB:CD:...",
    // because the failure text is searched for exactly this spelling. The first certificate in the
    // file has to be the server's own.
    const QString fingerprint =
        QString::fromLatin1(certificates.first().digest(QCryptographicHash::Sha256).toHex(':').toUpper());

    ImapConfig wrongPassword = peerSettings();
    wrongPassword.password = QStringLiteral("not-the-password");
    ImapConfig otherName = peerSettings();
    // The name localhost still leads to the same listeners, but the certificate is made out to
    // 127.0.0.1. The connection is therefore made and fails on the name in the certificate.
    otherName.imapHost = QStringLiteral("localhost");
    otherName.smtpHost = QStringLiteral("localhost");
    ImapConfig nobodyListens = peerSettings();
    nobodyListens.imapPort = test::unusedLocalPort();
    nobodyListens.smtpPort = nobodyListens.imapPort;
    ImapConfig implicitOnStartTlsPort = peerSettings();
    // Changes the IMAP side alone, so the SMTP settings of this case would still work. That is why
    // the SMTP loop below leaves it out.
    implicitOnStartTlsPort.imapSecurity = TransportSecurity::ImplicitTls;

    struct Case {
        const char* name;
        ImapConfig settings;
        std::vector<QString> expected;
    };
    // The SMTP loop picks its cases by position, so the first three must stay the ones that apply
    // to both protocols.
    const std::vector<Case> cases = {
        {"wrong password", wrongPassword, {QStringLiteral("did not accept the user name or password")}},
        {"certificate for another name",
         otherName,
         {QStringLiteral("The certificate of localhost is not trusted"), QStringLiteral("CN=127.0.0.1"), fingerprint}},
        {"nothing listens", nobodyListens, {QStringLiteral("Could not reach 127.0.0.1:")}},
        {"TLS spoken to a STARTTLS port", implicitOnStartTlsPort, {QStringLiteral("Could not reach")}},
    };
    for (const Case& c : cases) {
        const QString imapFailure = failureOf([&] { ImapConnection connection(c.settings); });
        for (const QString& part : c.expected)
            EXPECT_TRUE(imapFailure.contains(part)) << c.name << " (IMAP): " << imapFailure.toStdString();
    }
    for (const Case& c : {cases[0], cases[1], cases[2]}) {
        const QString smtpFailure = failureOf([&] {
            submitMessage(c.settings, QStringLiteral("me@fenro.test"), {QStringLiteral("you@fenro.test")}, message);
        });
        for (const QString& part : c.expected)
            EXPECT_TRUE(smtpFailure.contains(part)) << c.name << " (SMTP): " << smtpFailure.toStdString();
    }
}

}  // namespace
}  // namespace fenro
