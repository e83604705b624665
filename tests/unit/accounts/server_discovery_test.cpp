#include "services/accounts/server_discovery.h"
#include "mail/accounts/well_known_mail_servers.h"
#include "support/qt_printers.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <map>

namespace fenro {
namespace {

using test::runTask;
constexpr auto tls = TransportSecurity::ImplicitTls;
constexpr auto starttls = TransportSecurity::StartTls;

// A resolver with fixed answers that records every question.
class FixedDns final : public MailDnsLookups {
public:
    std::map<QString, std::vector<ServiceRecord>> srv;
    std::map<QString, std::vector<QString>> mx;
    std::vector<QString> asked;

    QCoro::Task<std::vector<ServiceRecord>> services(QString name) override
    {
        asked.push_back(name);
        std::vector<ServiceRecord> records;
        if (srv.contains(name))
            records = srv.at(name);
        co_return records;
    }
    QCoro::Task<std::vector<QString>> mailExchangers(QString domain) override
    {
        asked.push_back(QStringLiteral("MX ") + domain);
        std::vector<QString> hosts;
        if (mx.contains(domain))
            hosts = mx.at(domain);
        co_return hosts;
    }
};

struct DiscoveryFixture {
    std::shared_ptr<FixedDns> dns = std::make_shared<FixedDns>();
    // No autoconfig location: that step finds nothing here.
    ServerDiscovery discovery{dns, std::make_shared<AutoconfigClient>(std::chrono::seconds(1), 1024),
                              [](const QString&) { return std::vector<QUrl>{}; }};

    std::optional<DiscoveredServers> discover(const QString& email) { return runTask(discovery.discover(email)); }
};

TEST(ServerDiscovery, ThePublicServicesComeFromTheTableWithoutAnyLookup)
{
    DiscoveryFixture fixture;
    const auto gmail = fixture.discover(QStringLiteral(" Ada@GMail.com "));
    ASSERT_TRUE(gmail);
    EXPECT_EQ(gmail->imap, (MailServer{"imap.gmail.com", 993, tls}));
    EXPECT_EQ(gmail->smtp, (MailServer{"smtp.gmail.com", 465, tls}));
    EXPECT_EQ(gmail->source, DiscoverySource::BuiltIn);
    const auto outlook = fixture.discover(QStringLiteral("me@hotmail.com"));
    ASSERT_TRUE(outlook);
    EXPECT_EQ(outlook->smtp, (MailServer{"smtp-mail.outlook.com", 587, starttls}));
    EXPECT_TRUE(fixture.dns->asked.empty());
}

TEST(ServerDiscovery, ServiceRecordsPreferImplicitTlsThenPriorityThenWeight)
{
    DiscoveryFixture fixture;
    fixture.dns->srv[QStringLiteral("_imap._tcp.corp.test")] = {{"plain.corp.test", 143, 0, 0}};
    fixture.dns->srv[QStringLiteral("_imaps._tcp.corp.test")] = {
        {"late.corp.test", 993, 20, 100}, {"light.corp.test", 993, 10, 1}, {"heavy.corp.test.", 993, 10, 50}};
    fixture.dns->srv[QStringLiteral("_submission._tcp.corp.test")] = {{"smtp.corp.test", 587, 0, 0}};
    const auto found = fixture.discover(QStringLiteral("me@corp.test"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->imap, (MailServer{"heavy.corp.test", 993, tls}));
    EXPECT_EQ(found->smtp, (MailServer{"smtp.corp.test", 587, starttls}));
    EXPECT_EQ(found->username, "me@corp.test");
    EXPECT_EQ(found->source, DiscoverySource::DnsSrv);
}

// "." says the service is not offered; a target that is no host name and a
// port out of range are not connected to. With no usable submission record
// the step gives nothing, and the MX guess follows.
TEST(ServerDiscovery, UnusableServiceRecordsFallThroughToTheMailExchanger)
{
    DiscoveryFixture fixture;
    fixture.dns->srv[QStringLiteral("_imaps._tcp.corp.test")] = {{".", 0, 0, 0}, {"bad host;", 993, 0, 0}};
    fixture.dns->srv[QStringLiteral("_imap._tcp.corp.test")] = {{"imap.corp.test", 143, 0, 0}};
    fixture.dns->srv[QStringLiteral("_submissions._tcp.corp.test")] = {{"smtp.corp.test", 70000, 0, 0}};
    fixture.dns->mx[QStringLiteral("corp.test")] = {QStringLiteral("mx1.mail.hoster.test.")};
    const auto found = fixture.discover(QStringLiteral("me@corp.test"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->source, DiscoverySource::MxGuess);
    EXPECT_EQ(found->imap, (MailServer{"imap.hoster.test", 993, tls}));
    EXPECT_EQ(found->smtp, (MailServer{"smtp.hoster.test", 465, tls}));
    EXPECT_EQ(fixture.dns->asked.back(), "MX corp.test");
}

TEST(ServerDiscovery, AMailExchangerOfAKnownServiceGivesThatServicesServers)
{
    struct Case {
        const char* mx;
        const char* imapHost;
        const char* smtpHost;
    };
    const Case cases[] = {
        {"aspmx.l.google.com.", "imap.gmail.com", "smtp.gmail.com"},
        {"corp-test.mail.protection.outlook.com", "outlook.office365.com", "smtp.office365.com"},
    };
    for (const Case& c : cases) {
        DiscoveryFixture fixture;
        fixture.dns->mx[QStringLiteral("corp.test")] = {QString::fromLatin1(c.mx)};
        const auto found = fixture.discover(QStringLiteral("me@corp.test"));
        ASSERT_TRUE(found) << c.mx;
        EXPECT_EQ(found->imap.host, c.imapHost);
        EXPECT_EQ(found->smtp.host, c.smtpHost);
        EXPECT_EQ(found->source, DiscoverySource::MxGuess);
    }
}

TEST(ServerDiscovery, FindsNothingForAnAddressWithoutAUsableDomainOrRecords)
{
    DiscoveryFixture fixture;
    for (const char* address : {"", "no-at-sign", "me@", "me@localhost", "me@exa mple.com", "me@-bad-.test"})
        EXPECT_FALSE(fixture.discover(QString::fromLatin1(address))) << address;
    EXPECT_TRUE(fixture.dns->asked.empty()) << "nothing is looked up for an unusable domain";
    EXPECT_FALSE(fixture.discover(QStringLiteral("me@empty.test")));
}

}  // namespace
}  // namespace fenro
