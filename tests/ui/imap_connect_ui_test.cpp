#include "core/storage/secure_store.h"
#include "fakes/fake_secure_storage.h"
#include "fakes/test_dns.h"
#include "services/accounts/mail_accounts_service.h"
#include "services/accounts/server_discovery.h"
#include "ui/composer/composer_launcher.h"
#include "mail/sync/in_memory_message_store.h"
#include "mail/controller/mail_controller.h"
#include "main/fenro_application.h"
#include "support/local_http_server.h"
#include "support/mail_peers.h"
#include "support/smtp_sink.h"
#include "support/quick_items.h"
#include "support/run_task.h"
#include "support/scripted_line_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest/quicktest.h>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <map>

namespace fenro {
namespace {

using test::findItem;
using test::runTask;

// SRV records the test writes for domains of its own, asked before the DNS
// peer, so that discovery leads to servers the test starts itself.
class ScriptedServiceRecords final : public MailDnsLookups {
public:
    // The peer must not be null: a name without a scripted record goes straight to it.
    explicit ScriptedServiceRecords(std::shared_ptr<MailDnsLookups> peer) : peer_(std::move(peer)) {}

    // Keyed by the full service name, such as "_imaps._tcp.app-password.scripted.test". Public so
    // that a test can add records while the application is running. A name stored with an empty
    // list answers "no records" and does not reach the peer.
    std::map<QString, std::vector<ServiceRecord>> records;

    // The name is taken by value, so it lives in the coroutine's frame while the peer's answer is
    // awaited.
    QCoro::Task<std::vector<ServiceRecord>> services(QString name) override
    {
        if (records.contains(name))
            co_return records.at(name);
        auto asked = peer_->services(name);
        co_return co_await std::move(asked);
    }
    QCoro::Task<std::vector<QString>> mailExchangers(QString domain) override
    {
        // Scripted domains have no mail exchangers, and saying so here keeps the question from the
        // DNS peer. The leading dot means that only names below scripted.test match.
        if (domain.endsWith(QLatin1String(".scripted.test")))
            co_return std::vector<QString>{};
        auto asked = peer_->mailExchangers(domain);
        co_return co_await std::move(asked);
    }

private:
    std::shared_ptr<MailDnsLookups> peer_;
};

// A plain-text message from `from`, sent `minutesAgo` minutes ago.
QByteArray rawMessage(const QString& from, const QString& subject, const QString& text, int minutesAgo)
{
    // A larger `minutesAgo` gives an older message: 30 puts the date 1800 seconds back.
    const QString date = QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo).toString(Qt::RFC2822Date);
    // The empty line ends the headers. Sender and subject go in without header encoding, so
    // callers should pass ASCII; the text may be any Unicode, as the whole message is written in
    // the UTF-8 it declares.
    return (QStringLiteral("From: ") + from + QStringLiteral("\r\nTo: someone@fenro.test\r\nSubject: ") + subject
            + QStringLiteral("\r\nDate: ") + date
            + QStringLiteral("\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n") + text + QStringLiteral("\r\n"))
        .toUtf8();
}

// A first mailbox connected through the inbox's IMAP dialog against the test
// Dovecot, with the real accounts service over secrets kept in a map, and
// server discovery asking the test DNS server (autoconfig at `autoconfigPath_`
// of the test HTTPS server, none when empty). The
// known sender's domain is accepted by a domain rule of the account, so
// its mail reaches the inbox; anybody else whose mail arrives after the
// account was connected waits in Screening.
class ImapConnectUiTest : public testing::Test {
protected:
    void SetUp() override
    {
        peers_ = test::mailPeers();
        if (!peers_)
            GTEST_FAIL() << "The mail test peers are not running: this test connects to the test Dovecot "
                            "(start it with scripts/test, or the peers of scripts/peers with their env loaded).";
        user_ = QStringLiteral("ui-connect-%1").arg(QCoreApplication::applicationPid());
        config_ = test::mailboxConfig(*peers_, user_);
        scriptedRecords_ = std::make_shared<ScriptedServiceRecords>(test::testDns(*peers_));
        runTask(store_->saveSenderRule(config_.email, SenderRule{.type = RuleType::domain,
                                                                 .normalizedValue = QStringLiteral("navy.test"),
                                                                 .action = SenderAction::accept}));
        runTask(application_.start());
        window_ = application_.window();
        ASSERT_NE(window_, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
        window_->resize(1300, 800);
    }

    void appendToTheMailbox(const QByteArray& raw) const
    {
        // Delivers past the application, straight to the mail server, so the message can only
        // appear in the window through a sync.
        ASSERT_TRUE(test::MailboxProbe(config_).append(raw)) << "the test Dovecot refused a message";
    }

    // Looks the item up afresh on each call, since dialogs and rows come and go. The result is
    // null while there is no such item, so a wait condition tests it before reading a property.
    QQuickItem* item(const QString& name) const { return findItem(window_, name); }

    std::shared_ptr<ServerDiscovery> discovery() const
    {
        using namespace std::chrono_literals;
        const QString autoconfig = autoconfigPath_.isEmpty() ? QString() : peers_->autoconfigUrl + autoconfigPath_;
        return std::make_shared<ServerDiscovery>(
            scriptedRecords_, std::make_shared<AutoconfigClient>(3s, 64 * 1024), [autoconfig](const QString&) {
                return autoconfig.isEmpty() ? std::vector<QUrl>{} : std::vector<QUrl>{QUrl(autoconfig)};
            });
    }

    // Selects all of the field's text and types `text` over it.
    void retypeInto(const QString& name, const QString& text)
    {
        // Key events go to the focused item, so the field has to have the focus before the
        // selection and the typing.
        click(name);
        ASSERT_TRUE(waitFor([&] { return item(name)->hasActiveFocus(); })) << name.toStdString();
        QTest::keyClick(window_, Qt::Key_A, Qt::ControlModifier);
        // Cleared by a key of its own, so an empty `text` leaves an empty field.
        QTest::keyClick(window_, Qt::Key_Backspace);
        for (const QChar character : text)
            QTest::keyClick(window_, character.toLatin1());
    }

    // For use while the dialog exists: the item is read without a null test.
    QString status() const { return item("imapStatus")->property("text").toString(); }

    // How far down the window the address and the password fields are drawn.
    std::pair<qreal, qreal> fieldPlaces()
    {
        EXPECT_TRUE(QQuickTest::qWaitForPolish(window_));
        return {item("imapEmail")->mapToScene({0, 0}).y(), item("imapPassword")->mapToScene({0, 0}).y()};
    }

    // Waits, letting the event loop run, until `done` holds; a sync over a
    // real connection may take a while on a loaded machine.
    static bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 20000); }

    // Clicks where the item is drawn: a layout that changed is placed anew
    // before the next frame, and the person aims at what the frame shows.
    void click(const QString& name)
    {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        ASSERT_TRUE(QQuickTest::qWaitForPolish(window_));
        QTest::mouseClick(window_, Qt::LeftButton, {},
                          target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }

    // Clicks into the field and types `text` key by key.
    void typeInto(const QString& name, const QString& text)
    {
        click(name);
        ASSERT_TRUE(waitFor([&] { return item(name)->hasActiveFocus(); })) << name.toStdString();
        // Sent one by one as Latin-1, so characters outside that set cannot be typed with this
        // helper.
        for (const QChar character : text)
            QTest::keyClick(window_, character.toLatin1());
        // Catches lost or doubled key presses. It compares the whole content, so the field must be
        // empty beforehand; retypeInto() is for a field that already holds text.
        EXPECT_EQ(item(name)->property("text").toString(), text) << name.toStdString();
    }

    QString rowName(int uid) const { return QStringLiteral("row:%1/%2").arg(config_.email).arg(uid); }

    // Saves the window in the light and the dark theme; `check` looks at each frame.
    void screenshot(const QString& name, const std::function<void(const QImage&)>& check = {})
    {
        // The macro has to be a string literal supplied by the build.
        const QString folder = QStringLiteral(FENRO_SCREENSHOTS_DIR);
        QDir().mkpath(folder);
        for (const char* mode : {"light", "dark"}) {
            application_.scope().theme()->setMode(QString::fromLatin1(mode));
            // Lets the window settle in the new theme before the frame is taken.
            QTest::qWait(350);
            const QImage frame = window_->grabWindow();
            ASSERT_FALSE(frame.isNull());
            // One file per theme: "imap-dialog-empty" becomes imap-dialog-empty-light.png and
            // imap-dialog-empty-dark.png.
            EXPECT_TRUE(frame.save(folder + QLatin1Char('/') + name + QLatin1Char('-') + QLatin1String(mode) + ".png"));
            // Runs while the theme of this frame is still set, so a check may compare pixels with
            // the colours the theme reports now.
            if (check)
                check(frame);
        }
        // Later steps and screenshots start from the light theme again.
        application_.scope().theme()->setMode(QStringLiteral("light"));
    }

    // The highlighted button is filled with the accent colour of the theme
    // shown, and its label is drawn in white.
    void expectFilledWithAccent(const QImage& frame, const QString& name)
    {
        QQuickItem* button = item(name);
        ASSERT_NE(button, nullptr);
        // Scene coordinates are used directly as pixel positions, which holds at a device pixel
        // ratio of 1.
        const QRect box = button->mapRectToScene(QRectF(0, 0, button->width(), button->height())).toRect();
        const QColor accent = application_.scope().theme()->primary();
        // Samples six pixels in from the left edge at half height, a point that must lie inside
        // the border and before the label. The names compared are of the form #rrggbb, so
        // transparency plays no part.
        EXPECT_EQ(frame.pixelColor(box.left() + 6, box.center().y()).name(), accent.name()) << name.toStdString();
        bool whiteLabel = false;
        // Looks along the middle row for one pixel of pure white; the blended edge pixels of the
        // letters do not count.
        for (int x = box.left(); x <= box.right() && !whiteLabel; ++x)
            whiteLabel = frame.pixelColor(x, box.center().y()) == QColor(Qt::white);
        EXPECT_TRUE(whiteLabel) << name.toStdString();
    }

    std::optional<test::MailPeers> peers_;
    std::shared_ptr<ScriptedServiceRecords> scriptedRecords_;
    QString user_;
    QString autoconfigPath_;
    ImapConfig config_;
    // Shared with the application, as are the secrets below, so a test can inspect what was
    // written. Each test gets a new fixture and so begins without an account.
    std::shared_ptr<InMemoryMessageStore> store_ = std::make_shared<InMemoryMessageStore>();
    std::shared_ptr<test::FakeSecureStorage> secrets_ = std::make_shared<test::FakeSecureStorage>();
    QTemporaryDir dataFolder_;
    // The builder functions run later and read the fixture through `this`, but dataFolder_.path()
    // is evaluated here at once. The members above must therefore stay declared before the
    // application, which also makes them outlive it.
    FenroApplication application_{AppContainer::Builders{
        .secureStorage = [this] { return std::shared_ptr<SecureStorage>(secrets_); },
        .openDatabaseStore = [this](SecureStore&) -> QCoro::Task<std::shared_ptr<MessageStore>> {
            co_return std::shared_ptr<MessageStore>(store_);
        },
        .mailAccounts = [](std::shared_ptr<SecureStore> secureStore) -> std::shared_ptr<MailAccounts> {
            return std::make_shared<MailAccountsService>(std::move(secureStore));
        },
        .serverDiscovery = [this] { return discovery(); },
        .dataFolder = dataFolder_.path(),
    }};
    QQuickWindow* window_ = nullptr;
};

TEST_F(ImapConnectUiTest, ConnectsThroughTheDialogSynchronisesAndOpensAConversation)
{
    appendToTheMailbox(rawMessage(QStringLiteral("Grace Hopper <grace@navy.test>"), QStringLiteral("Compilers"),
                                  QStringLiteral("Shall we write one?"), 30));
    appendToTheMailbox(rawMessage(QStringLiteral("Grace Hopper <grace@navy.test>"), QStringLiteral("Re: Compilers"),
                                  QStringLiteral("The first one runs."), 10));
    appendToTheMailbox(rawMessage(QStringLiteral("Old Friend <friend@elsewhere.test>"), QStringLiteral("Hello"),
                                  QStringLiteral("Long time no see."), 5));
    // Servers date arrivals to the second, and mail of the very second an
    // account is connected counts as new: connect in a later second.
    const qint64 filledAt = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(waitFor([&] { return QDateTime::currentSecsSinceEpoch() > filledAt; }));

    // No account yet: the inbox offers to connect one.
    ASSERT_TRUE(waitFor([&] { return item("connectImap") && item("connectImap")->isVisible(); }));
    EXPECT_EQ(item("accountRow")->isVisible(), false);
    screenshot(QStringLiteral("imap-connect-prompt"));
    click("connectImap");
    ASSERT_TRUE(waitFor([&] { return item("imapEmail") && item("imapEmail")->hasActiveFocus(); }));
    typeInto("imapEmail", config_.email);
    click("imapManual");
    ASSERT_TRUE(waitFor([&] { return item("imapServer")->isVisible(); }));
    typeInto("imapServer", QStringLiteral("%1:%2").arg(peers_->host).arg(peers_->imapPort));
    typeInto("imapUsername", user_);
    typeInto("imapPassword", peers_->password);
    screenshot(QStringLiteral("imap-dialog-filled"), [&](const QImage& frame) { expectFilledWithAccent(frame, "imapConnect"); });
    click("imapConnect");

    // The account is stored and shown, and the first sync fills the inbox.
    ASSERT_TRUE(waitFor([&] { return item("accountRow") && item("accountRow")->isVisible(); }))
        << "not connected: " << application_.container().mailController()->state().error.value_or("").toStdString();
    EXPECT_EQ(item("accountAddress")->property("text").toString(), config_.email);
    EXPECT_TRUE(secrets_->entries.contains("imap_config_" + config_.email));
    ASSERT_TRUE(waitFor([&] { return item(rowName(2)) != nullptr; }));
    EXPECT_EQ(item(rowName(2))->property("subject").toString(), "Re: Compilers");
    ASSERT_NE(item(rowName(1)), nullptr);
    EXPECT_EQ(item(rowName(1))->property("subject").toString(), "Compilers");
    ASSERT_NE(item(rowName(3)), nullptr) << "mail the mailbox held when it was connected is not screened";
    EXPECT_TRUE(item("desktopInbox")->isVisible());
    screenshot(QStringLiteral("imap-connected-inbox"));

    // A stranger's mail arriving after the account was connected waits in Screening.
    const auto mail = application_.container().mailController();
    ASSERT_EQ(mail->state().screeningCount(), 0);
    appendToTheMailbox(rawMessage(QStringLiteral("Stranger <someone@elsewhere.test>"), QStringLiteral("Hello"),
                                  QStringLiteral("Do you know me?"), 0));
    runTask(mail->sync(), std::chrono::minutes(1));
    EXPECT_EQ(mail->state().screeningCount(), 1);
    EXPECT_EQ(item(rowName(4)), nullptr) << "an unknown sender waits in Screening";

    // Select the newest conversation: the reader shows the synchronised body.
    click(rowName(2));
    ASSERT_TRUE(waitFor([&] {
        return item("conversationHeading") && item("conversationHeading")->property("text") == "Re: Compilers";
    }));
    ASSERT_TRUE(waitFor([&] { return item("section:" + config_.email + "/2") != nullptr; }));
    QQuickItem* body = findItem(item("section:" + config_.email + "/2"), "sectionBody");
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(waitFor([&] { return body->property("text").toString().contains("The first one runs."); }))
        << body->property("text").toString().toStdString();
    QTest::qWait(300);  // the reader fades in
    screenshot(QStringLiteral("imap-connected-reader"));
}


// Archiving a conversation from its row in the inbox moves every message of
// it into the server's Archive mailbox, not the newest alone.
TEST_F(ImapConnectUiTest, ArchivingAConversationMovesEachOfItsMessagesOnTheServer)
{
    const QString tag = QString::number(QCoreApplication::applicationPid());
    const QStringList ids{"<first-" + tag + "@navy.test>", "<second-" + tag + "@navy.test>",
                          "<third-" + tag + "@navy.test>"};
    for (int index = 0; index < ids.size(); ++index) {
        QByteArray raw = rawMessage(QStringLiteral("Grace Hopper <grace@navy.test>"),
                                    index == 0 ? QStringLiteral("Compilers") : QStringLiteral("Re: Compilers"),
                                    QStringLiteral("Part %1").arg(index + 1), 30 - index * 10);
        QString headers = QStringLiteral("Message-ID: ") + ids[index] + QStringLiteral("\r\n");
        if (index > 0)
            headers += QStringLiteral("In-Reply-To: ") + ids[index - 1] + QStringLiteral("\r\nReferences: ")
                + ids.mid(0, index).join(QLatin1Char(' ')) + QStringLiteral("\r\n");
        appendToTheMailbox(headers.toUtf8() + raw);
    }
    ASSERT_TRUE(waitFor([&] { return item("connectImap") && item("connectImap")->isVisible(); }));
    click("connectImap");
    ASSERT_TRUE(waitFor([&] { return item("imapEmail") && item("imapEmail")->hasActiveFocus(); }));
    typeInto("imapEmail", config_.email);
    click("imapManual");
    ASSERT_TRUE(waitFor([&] { return item("imapServer")->isVisible(); }));
    typeInto("imapServer", QStringLiteral("%1:%2").arg(peers_->host).arg(peers_->imapPort));
    typeInto("imapUsername", user_);
    typeInto("imapPassword", peers_->password);
    click("imapConnect");
    ASSERT_TRUE(waitFor([&] { return item(rowName(3)) != nullptr; }))
        << "not connected: " << application_.container().mailController()->state().error.value_or("").toStdString();
    EXPECT_EQ(item(rowName(1)), nullptr) << "the conversation shows as one row";

    click(rowName(3));
    ASSERT_TRUE(waitFor([&] { return item("section:" + config_.email + "/1") != nullptr; }));
    item("desktopInbox")->forceActiveFocus();
    QTest::keyClick(window_, Qt::Key_E);

    const test::MailboxProbe probe(config_);
    ASSERT_TRUE(waitFor([&] {
        return std::all_of(ids.begin(), ids.end(), [&](const QString& id) { return probe.find("Archive", id).size() == 1; });
    })) << "not every message of the conversation reached the server's Archive";
    for (const QString& id : ids)
        EXPECT_TRUE(probe.find("INBOX", id).empty()) << id.toStdString();
}

// The dialog as a new user meets it: the address and the password alone find
// the Dovecot peer through the SRV records of the test DNS server, connect
// with STARTTLS, and a message written in the composer goes out through the
// SMTP peer's STARTTLS listener.
TEST_F(ImapConnectUiTest, AnAddressAndAPasswordAreEnoughToReceiveAndSend)
{
    if (peers_->dnsServer.isEmpty())
        GTEST_SKIP() << "The DNS peer needs root to listen on port 53.";
    const QString address = peers_->smtpUser + QStringLiteral("@srv.fenro.test");
    ASSERT_TRUE(waitFor([&] { return item("connectImap") && item("connectImap")->isVisible(); }));
    click("connectImap");
    ASSERT_TRUE(waitFor([&] { return item("imapEmail") && item("imapEmail")->hasActiveFocus(); }));
    typeInto("imapEmail", address);
    typeInto("imapPassword", peers_->password);
    ASSERT_TRUE(waitFor([&] { return item("imapFound")->isVisible(); })) << status().toStdString();
    const QString found = item("imapFound")->property("text").toString();
    EXPECT_TRUE(found.contains(QStringLiteral("127.0.0.1, port %1, STARTTLS").arg(peers_->imapStartTlsPort)))
        << found.toStdString();
    EXPECT_TRUE(found.contains(QStringLiteral("127.0.0.1, port %1, STARTTLS").arg(peers_->smtpStartTlsPort)))
        << found.toStdString();
    EXPECT_FALSE(item("imapServer")->isVisible()) << "the server fields wait behind Manual settings";
    // The SRV records name a server outside srv.fenro.test: no password goes
    // there before the person trusts it.
    ASSERT_TRUE(item("imapOutsideDomain")->isVisible());
    EXPECT_TRUE(item("imapOutsideDomain")->property("text").toString().startsWith(
        QStringLiteral("These servers are not part of srv.fenro.test: its DNS service records name them.")));
    click("imapConnect");
    ASSERT_TRUE(waitFor([&] { return status().startsWith(QStringLiteral("Check the servers below")); }))
        << status().toStdString();
    EXPECT_FALSE(item("accountRow") && item("accountRow")->isVisible());
    click("imapTrustServers");
    click("imapConnect");
    ASSERT_TRUE(waitFor([&] { return item("accountRow") && item("accountRow")->isVisible(); }))
        << "not connected: " << status().toStdString();
    EXPECT_EQ(item("accountAddress")->property("text").toString(), address);

    ComposerLauncher* composer = ComposerLauncher::installed();
    ASSERT_NE(composer, nullptr);
    composer->openNew();
    ASSERT_TRUE(waitFor([&] { return item("composerSheet") && item("composerSheet")->isVisible(); }));
    QTest::qWait(500);  // the sheet slides in
    const QString subject = QStringLiteral("Found by SRV %1").arg(QCoreApplication::applicationPid());
    typeInto("composerTo", QStringLiteral("ann@example.test"));
    typeInto("composerSubject", subject);
    typeInto("composerBody", QStringLiteral("Sent over STARTTLS."));
    click("composerSend");
    const auto delivered = [&] { return !test::sinkMessagesWith(*peers_, subject.toUtf8()).empty(); };
    // The outbox waits ten seconds before it sends; a loaded machine adds to that.
    EXPECT_TRUE(QTest::qWaitFor(delivered, 60000)) << "the SMTP peer got no message with the subject";
}

// Each state of the dialog, in both themes: looking up (the autoconfig server
// answers slowly), nothing found, found, manual settings, and the failures a
// person can act on.
TEST_F(ImapConnectUiTest, ShowsEachStateOfTheDialog)
{
    if (peers_->dnsServer.isEmpty())
        GTEST_SKIP() << "The DNS peer needs root to listen on port 53.";
    autoconfigPath_ = QStringLiteral("/slow/mail/config-v1.1.xml");
    ASSERT_TRUE(waitFor([&] { return item("connectImap") && item("connectImap")->isVisible(); }));
    click("connectImap");
    ASSERT_TRUE(waitFor([&] { return item("imapEmail") && item("imapEmail")->hasActiveFocus(); }));
    screenshot(QStringLiteral("imap-dialog-empty"));
    // What the lookup shows never moves a field the person may be clicking.
    const auto places = fieldPlaces();

    typeInto("imapEmail", QStringLiteral("ada@nothing.fenro.test"));
    click("imapPassword");
    ASSERT_TRUE(waitFor([&] { return status().startsWith(QStringLiteral("Looking up settings for nothing.fenro.test")); }))
        << status().toStdString();
    EXPECT_TRUE(item("imapBusy")->isVisible());
    EXPECT_EQ(fieldPlaces(), places) << "looking up";
    screenshot(QStringLiteral("imap-dialog-looking-up"));
    ASSERT_TRUE(waitFor([&] { return status().startsWith(QStringLiteral("No settings were found")); }))
        << status().toStdString();
    EXPECT_TRUE(item("imapServer")->isVisible()) << "nothing found: the server fields are offered";
    EXPECT_EQ(fieldPlaces(), places) << "nothing found";
    screenshot(QStringLiteral("imap-dialog-not-found"));

    retypeInto("imapEmail", peers_->smtpUser + QStringLiteral("@srv.fenro.test"));
    click("imapPassword");
    ASSERT_TRUE(waitFor([&] { return item("imapFound")->isVisible(); })) << status().toStdString();
    EXPECT_EQ(fieldPlaces(), places) << "found";
    screenshot(QStringLiteral("imap-dialog-found"));

    typeInto("imapPassword", QStringLiteral("not-the-password"));
    click("imapTrustServers");
    click("imapConnect");
    ASSERT_TRUE(waitFor([&] { return status().contains(QStringLiteral("did not accept the user name or password")); }))
        << status().toStdString();
    EXPECT_EQ(fieldPlaces(), places) << "refused";
    screenshot(QStringLiteral("imap-dialog-wrong-password"));

    click("imapManual");
    ASSERT_TRUE(waitFor([&] { return item("imapServer")->isVisible(); }));
    EXPECT_EQ(item("imapServer")->property("text").toString(), QStringLiteral("127.0.0.1:%1").arg(peers_->imapStartTlsPort));
    screenshot(QStringLiteral("imap-dialog-manual"));

    struct Failure {
        QString server;
        QString expected;
        QString screenshot;
    };
    const Failure failures[] = {
        {QStringLiteral("127.0.0.1:%1").arg(test::unusedLocalPort()), QStringLiteral("Could not reach"),
         QStringLiteral("imap-dialog-unreachable")},
        {QStringLiteral("localhost:%1").arg(peers_->imapPort), QStringLiteral("SHA-256 fingerprint"),
         QStringLiteral("imap-dialog-untrusted-certificate")},
    };
    for (const Failure& failure : failures) {
        retypeInto("imapServer", failure.server);
        click("imapConnect");
        ASSERT_TRUE(waitFor([&] { return status().contains(failure.expected); })) << status().toStdString();
        screenshot(failure.screenshot);
    }
}

// The tag of an IMAP command line ("a1 LOGIN ..." -> "a1").
QByteArray tagOf(const QByteArray& line)
{
    // Expects a line with a tag and a space. A client matches a reply to its command by this tag,
    // so the scripted answers have to repeat it.
    return line.left(line.indexOf(' '));
}

// An IMAP server that answers CAPABILITY and refuses LOGIN with `refusal`.
std::function<QByteArray(const QByteArray&)> refusingLogin(const QByteArray& refusal)
{
    // The refusal is captured by value, since the returned function outlives the caller's
    // argument. With "[ALERT] x" as refusal, "a1 LOGIN ada pw" is answered with "a1 NO [ALERT] x".
    return [refusal](const QByteArray& line) -> QByteArray {
        // Drops the tag and raises the rest to upper case, so the commands match however the
        // client writes them.
        const QByteArray command = line.mid(line.indexOf(' ') + 1).toUpper();
        // An untagged line carries the data and the tagged one completes the command; without the
        // second the client would go on waiting.
        if (command.startsWith("CAPABILITY"))
            return "* CAPABILITY IMAP4rev1 AUTH=PLAIN\r\n" + tagOf(line) + " OK done\r\n";
        if (command.startsWith("LOGIN"))
            return tagOf(line) + " NO " + refusal + "\r\n";
        // Other commands are refused too, so a client that tries something else gets an answer and
        // does not hang.
        return tagOf(line) + " BAD unexpected\r\n";
    };
}

// What the dialog shows when a server refuses in a way the test peers do
// not: a server on the STARTTLS port that does not offer STARTTLS, and the
// login replies Gmail gives when the account needs an app password or a
// browser sign-in. The address alone leads to each server, through SRV
// records as a provider would publish them.
TEST_F(ImapConnectUiTest, ShowsWhatEachRefusalAsksThePersonToDo)
{
    const QDir tls = QFileInfo(peers_->caFile).dir();
    const test::TlsIdentity identity{tls.filePath(QStringLiteral("server.pem")), tls.filePath(QStringLiteral("server.key"))};
    struct Refusal {
        QString domain;
        QByteArray greeting;
        std::function<QByteArray(const QByteArray&)> answer;
        std::optional<test::TlsIdentity> tls;
        QString expected;
        QString screenshot;
    };
    const std::vector<Refusal> refusals = {
        {QStringLiteral("no-starttls.scripted.test"), "* OK IMAP4rev1 ready\r\n",
         [](const QByteArray& line) -> QByteArray { return tagOf(line) + " BAD unknown command\r\n"; }, std::nullopt,
         QStringLiteral("does not offer STARTTLS"), QStringLiteral("imap-dialog-starttls-missing")},
        {QStringLiteral("app-password.scripted.test"), "* OK Gimap ready\r\n",
         refusingLogin("[ALERT] Application-specific password required: "
                       "https://support.google.com/accounts/answer/185833 (Failure)"),
         identity, QStringLiteral("asks for an app password"), QStringLiteral("imap-dialog-app-password-required")},
        {QStringLiteral("web-login.scripted.test"), "* OK Gimap ready\r\n",
         refusingLogin("[ALERT] Please log in via your web browser: "
                       "https://support.google.com/mail/accounts/answer/78754 (Failure)"),
         identity, QStringLiteral("does not accept passwords for this account"),
         QStringLiteral("imap-dialog-oauth-required")},
    };
    ASSERT_TRUE(waitFor([&] { return item("connectImap") && item("connectImap")->isVisible(); }));
    click("connectImap");
    ASSERT_TRUE(waitFor([&] { return item("imapEmail") && item("imapEmail")->hasActiveFocus(); }));
    for (const Refusal& refusal : refusals) {
        test::ScriptedLineServer server(refusal.greeting, refusal.answer, refusal.tls);
        const QString imapName = refusal.tls ? QStringLiteral("_imaps._tcp.") : QStringLiteral("_imap._tcp.");
        scriptedRecords_->records[imapName + refusal.domain] = {{.target = "127.0.0.1", .port = server.port()}};
        scriptedRecords_->records["_submissions._tcp." + refusal.domain] = {
            {.target = "127.0.0.1", .port = peers_->smtpPort}};

        retypeInto("imapEmail", QStringLiteral("ada@") + refusal.domain);
        retypeInto("imapPassword", QStringLiteral("my-usual-password"));
        ASSERT_TRUE(waitFor([&] {
            return item("imapFound")->isVisible()
                   && item("imapFound")->property("text").toString().contains(QString::number(server.port()));
        })) << refusal.domain.toStdString() << ": " << status().toStdString();
        click("imapTrustServers");
        click("imapConnect");
        ASSERT_TRUE(waitFor([&] { return status().contains(refusal.expected); }))
            << refusal.domain.toStdString() << ": " << status().toStdString();
        screenshot(refusal.screenshot);
        if (!refusal.tls) {
            for (const QByteArray& line : server.received())
                EXPECT_FALSE(line.contains("my-usual-password") || line.toUpper().contains("LOGIN")) << line.constData();
        }
    }
}

}  // namespace
}  // namespace fenro
