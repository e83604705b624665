/*
 * Looks up the IMAP and SMTP servers for a mail address, first through single steps of
 * ServerDiscovery and then through discover(), which chooses between them. The tests get their
 * finder from the fixture's discovery(), which ties the autoconfig step to one path of the test
 * server, and run its coroutines to the end with runTask. Tests that need the name server skip
 * themselves when it is absent, while the autoconfig tests need just the HTTPS peer.
 */
#include "fakes/test_dns.h"
#include "services/accounts/server_discovery.h"
#include "support/mail_peers.h"
#include "support/qt_printers.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSslConfiguration>

namespace fenro {
namespace {

using test::runTask;
using namespace std::chrono_literals;

// Discovery against the test peers: the DNS server with the discovery
// domains and the HTTPS server with good and hostile autoconfig documents.
// The resolver is pointed at that DNS server; the autoconfig locations at
// paths of that HTTPS server, standing in for the domain's own.
class MailDiscoveryTest : public testing::Test {
protected:
    void SetUp() override
    {
        peers_ = test::mailPeers();
        if (!peers_ || peers_->autoconfigUrl.isEmpty())
            GTEST_SKIP()
                << "The mail test peers with the autoconfig server are not running (start them with scripts/test).";
        // Has to come after the skip, which returns when there are no peers to read, and before a
        // test makes its first HTTPS request, since the autoconfig server's certificate comes from
        // the peers' own authority.
        test::trustPeersAuthority(*peers_);
    }

    // An empty server address means that the DNS peer is not running. The peers themselves must be
    // present, which SetUp has made sure of.
    bool hasDns() const { return !peers_->dnsServer.isEmpty(); }

    // Discovery whose autoconfig step reads `path` of the test server.
    ServerDiscovery discovery(const QString& path, std::chrono::milliseconds autoconfigTimeout = 5s) const
    {
        const QUrl location(peers_->autoconfigUrl + path);
        // The location function ignores the domain it is given, so whatever address a test looks
        // up, the same document is read. It holds the URL by value and stays usable after this
        // method returns. The document limit is 64 * 1024 = 65536 bytes.
        return ServerDiscovery(test::testDns(*peers_),
                               std::make_shared<AutoconfigClient>(autoconfigTimeout, 64 * 1024),
                               [location](const QString&) { return std::vector<QUrl>{location}; });
    }

    std::optional<test::MailPeers> peers_;
};

TEST_F(MailDiscoveryTest, ReadsTheAutoconfigDocumentOverVerifiedHttps)
{
    ServerDiscovery finder = discovery(QStringLiteral("/good/mail/config-v1.1.xml"));
    const auto found =
        runTask(finder.fromAutoconfig(QStringLiteral("nothing.fenro.test"), QStringLiteral("ada@nothing.fenro.test")));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->imap, (MailServer{"127.0.0.1", peers_->imapStartTlsPort, TransportSecurity::StartTls}));
    EXPECT_EQ(found->smtp, (MailServer{"127.0.0.1", peers_->smtpStartTlsPort, TransportSecurity::StartTls}));
    EXPECT_EQ(found->username, "ada");
    EXPECT_EQ(found->source, DiscoverySource::Autoconfig);
}

// Each hostile answer gives nothing, and quickly: the document is cut off at
// the size limit, a slow one at the time limit, and a redirect to plain HTTP
// is not followed.
TEST_F(MailDiscoveryTest, HostileAutoconfigAnswersGiveNothingWithoutAHang)
{
    for (const char* path :
         {"/huge/mail/config-v1.1.xml", "/wrong-types/mail/config-v1.1.xml", "/not-xml/mail/config-v1.1.xml",
          "/to-http/mail/config-v1.1.xml", "/slow/mail/config-v1.1.xml", "/missing/mail/config-v1.1.xml"}) {
        // Two seconds instead of the default five, so that the slow document runs into the time
        // limit soon.
        ServerDiscovery finder = discovery(QString::fromLatin1(path), 2s);
        QElapsedTimer clock;
        clock.start();
        const auto found = runTask(
            finder.fromAutoconfig(QStringLiteral("nothing.fenro.test"), QStringLiteral("ada@nothing.fenro.test")));
        EXPECT_FALSE(found) << path;
        // The bound of 10000 ms is five times the autoconfig limit. It leaves room for a busy
        // machine and still catches a request that ignores the limit.
        EXPECT_LT(clock.elapsed(), 10000) << path;
    }
}

TEST_F(MailDiscoveryTest, ReadsServiceAndMailExchangerRecordsFromTheNameServer)
{
    if (!hasDns())
        GTEST_SKIP() << "The DNS peer needs root to listen on port 53.";
    // The steps are called one at a time and not through discover(), so a wrong DNS answer cannot
    // be hidden by another step that succeeds.
    ServerDiscovery finder = discovery(QStringLiteral("/missing"));
    const auto srv =
        runTask(finder.fromServiceRecords(QStringLiteral("srv.fenro.test"), QStringLiteral("ada@srv.fenro.test")));
    ASSERT_TRUE(srv);
    EXPECT_EQ(srv->imap, (MailServer{"127.0.0.1", peers_->imapStartTlsPort, TransportSecurity::StartTls}));
    EXPECT_EQ(srv->smtp, (MailServer{"127.0.0.1", peers_->smtpStartTlsPort, TransportSecurity::StartTls}));

    // This domain leads to the ports with implicit TLS, where the one before led to the STARTTLS
    // ports. The kind of security must follow from the records and not from a fixed default.
    const auto imaps =
        runTask(finder.fromServiceRecords(QStringLiteral("imaps.fenro.test"), QStringLiteral("ada@imaps.fenro.test")));
    ASSERT_TRUE(imaps);
    EXPECT_EQ(imaps->imap, (MailServer{"127.0.0.1", peers_->imapPort, TransportSecurity::ImplicitTls}));
    EXPECT_EQ(imaps->smtp, (MailServer{"127.0.0.1", peers_->smtpPort, TransportSecurity::ImplicitTls}));

    const auto guess =
        runTask(finder.fromMailExchanger(QStringLiteral("guess.fenro.test"), QStringLiteral("ada@guess.fenro.test")));
    ASSERT_TRUE(guess);
    // The mail exchanger gives no port or security, so the expected values are a guess, a public
    // name with port 993, and do not point at the test peers.
    EXPECT_EQ(guess->imap, (MailServer{"imap.example.org", 993, TransportSecurity::ImplicitTls}));

    EXPECT_FALSE(runTask(
        finder.fromServiceRecords(QStringLiteral("nothing.fenro.test"), QStringLiteral("a@nothing.fenro.test"))));
    EXPECT_FALSE(runTask(
        finder.fromMailExchanger(QStringLiteral("nothing.fenro.test"), QStringLiteral("a@nothing.fenro.test"))));
}

// The steps run in order and the first that names both servers wins.
TEST_F(MailDiscoveryTest, TheFirstStepThatFindsBothServersWins)
{
    if (!hasDns())
        GTEST_SKIP() << "The DNS peer needs root to listen on port 53.";
    struct Case {
        const char* email;
        const char* autoconfigPath;
        // An empty source stands for an address for which no step finds servers.
        std::optional<DiscoverySource> source;
    };
    // Pairs of rows show the order. srv.fenro.test yields DnsSrv although a good document is on
    // offer, so service records come before autoconfig. google.fenro.test yields Autoconfig with
    // the good document and MxGuess with the unreadable one, so the mail exchanger is asked after
    // autoconfig.
    const Case cases[] = {
        {"ada@gmail.com", "/good/mail/config-v1.1.xml", DiscoverySource::BuiltIn},
        {"ada@srv.fenro.test", "/good/mail/config-v1.1.xml", DiscoverySource::DnsSrv},
        {"ada@nothing.fenro.test", "/good/mail/config-v1.1.xml", DiscoverySource::Autoconfig},
        {"ada@google.fenro.test", "/good/mail/config-v1.1.xml", DiscoverySource::Autoconfig},
        {"ada@google.fenro.test", "/not-xml/mail/config-v1.1.xml", DiscoverySource::MxGuess},
        {"ada@nothing.fenro.test", "/not-xml/mail/config-v1.1.xml", std::nullopt},
    };
    for (const Case& c : cases) {
        ServerDiscovery finder = discovery(QString::fromLatin1(c.autoconfigPath));
        const auto found = runTask(finder.discover(QString::fromLatin1(c.email)));
        // An assertion and not an expectation, because the comparison below reads *c.source, which
        // must hold a value whenever something was found.
        ASSERT_EQ(found.has_value(), c.source.has_value()) << c.email << " " << c.autoconfigPath;
        if (found) {
            EXPECT_EQ(sourceName(found->source), sourceName(*c.source)) << c.email << " " << c.autoconfigPath;
        }
    }
}

}  // namespace
}  // namespace fenro
