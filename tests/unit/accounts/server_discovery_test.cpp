/*
 * Follows ServerDiscovery through the steps that turn a mail address into IMAP and SMTP servers:
 * the built-in table, DNS service records, and a guess from the domain's mail exchanger. Each test
 * fills a fake resolver with records, runs discover(), and checks which step answered through the
 * result's source. The resolver's list of questions shows whether DNS was consulted at all.
 * Results also carry a mark for servers outside the address's own domain.
 */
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
    // Keyed by the full query name, such as "_imaps._tcp." followed by the domain, while mx is
    // keyed by the bare domain.
    std::map<QString, std::vector<ServiceRecord>> srv;
    std::map<QString, std::vector<QString>> mx;
    // Holds both kinds of question in the order asked; those for mail exchangers are prefixed with
    // "MX " to tell them apart.
    std::vector<QString> asked;

    QCoro::Task<std::vector<ServiceRecord>> services(QString name) override
    {
        asked.push_back(name);
        // A name without an entry gives an empty list and not an error, so tests need to set up
        // only the records they care about.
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
    // Declared before discovery, whose initialiser uses it. Both share the object, so records
    // added after construction are still seen.
    std::shared_ptr<FixedDns> dns = std::make_shared<FixedDns>();
    // No autoconfig location: that step finds nothing here.
    ServerDiscovery discovery{dns, std::make_shared<AutoconfigClient>(std::chrono::seconds(1), 1024),
                              [](const QString&) { return std::vector<QUrl>{}; }};

    std::optional<DiscoveredServers> discover(const QString& email) { return runTask(discovery.discover(email)); }
};

TEST(ServerDiscovery, ThePublicServicesComeFromTheTableWithoutAnyLookup)
{
    DiscoveryFixture fixture;
    // The blanks and mixed case must be normalised before the table is searched.
    const auto gmail = fixture.discover(QStringLiteral(" Ada@GMail.com "));
    ASSERT_TRUE(gmail);
    EXPECT_EQ(gmail->imap, (MailServer{"imap.gmail.com", 993, tls}));
    EXPECT_EQ(gmail->smtp, (MailServer{"smtp.gmail.com", 465, tls}));
    EXPECT_EQ(gmail->source, DiscoverySource::BuiltIn);
    EXPECT_FALSE(gmail->outsideDomain);
    const auto outlook = fixture.discover(QStringLiteral("me@hotmail.com"));
    ASSERT_TRUE(outlook);
    EXPECT_EQ(outlook->smtp, (MailServer{"smtp-mail.outlook.com", 587, starttls}));
    // Covers both addresses above, since they went through the same fixture.
    EXPECT_TRUE(fixture.dns->asked.empty());
}

TEST(ServerDiscovery, ServiceRecordsPreferImplicitTlsThenPriorityThenWeight)
{
    DiscoveryFixture fixture;
    // Priority 0 would beat the records below if priorities were compared across the two services;
    // implicit TLS has to be weighed first.
    fixture.dns->srv[QStringLiteral("_imap._tcp.corp.test")] = {{"plain.corp.test", 143, 0, 0}};
    // Fields are host, port, priority and weight. The lower priority wins, so 10 beats 20 despite
    // the weight of 100; among the two at 10, weight 50 beats 1. The winner's trailing dot must be
    // gone from the result.
    fixture.dns->srv[QStringLiteral("_imaps._tcp.corp.test")] = {
        {"late.corp.test", 993, 20, 100}, {"light.corp.test", 993, 10, 1}, {"heavy.corp.test.", 993, 10, 50}};
    fixture.dns->srv[QStringLiteral("_submission._tcp.corp.test")] = {{"smtp.corp.test", 587, 0, 0}};
    const auto found = fixture.discover(QStringLiteral("me@corp.test"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->imap, (MailServer{"heavy.corp.test", 993, tls}));
    // Only the STARTTLS submission service has a record, so it is used although IMAP got implicit
    // TLS; the two are chosen separately.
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
    // This record is usable, yet it must not appear in the result: without a submission server to
    // pair with, the whole step is dropped.
    fixture.dns->srv[QStringLiteral("_imap._tcp.corp.test")] = {{"imap.corp.test", 143, 0, 0}};
    // 70000 is above the highest port number, 65535.
    fixture.dns->srv[QStringLiteral("_submissions._tcp.corp.test")] = {{"smtp.corp.test", 70000, 0, 0}};
    fixture.dns->mx[QStringLiteral("corp.test")] = {QStringLiteral("mx1.mail.hoster.test.")};
    const auto found = fixture.discover(QStringLiteral("me@corp.test"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->source, DiscoverySource::MxGuess);
    // The guess cuts "mx1.mail.hoster.test." down to "hoster.test" and puts "imap." and "smtp." in
    // front, with the implicit TLS ports.
    EXPECT_EQ(found->imap, (MailServer{"imap.hoster.test", 993, tls}));
    EXPECT_EQ(found->smtp, (MailServer{"smtp.hoster.test", 465, tls}));
    // The mail exchanger is the last question, asked only after the service records have failed.
    EXPECT_EQ(fixture.dns->asked.back(), "MX corp.test");
}

TEST(ServerDiscovery, AMailExchangerOfAKnownServiceGivesThatServicesServers)
{
    struct Case {
        const char* mx;
        const char* imapHost;
        const char* smtpHost;
    };
    // Prefixing the exchanger's domain would give names such as "imap.google.com"; a recognised
    // service has to give its known hosts instead. The first row has a trailing dot and the second
    // has none, and both must match.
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

// A service record may name any host: one outside the address's own domain,
// an IP address included, is marked so that the person confirms it first.
TEST(ServerDiscovery, MarksServiceRecordTargetsOutsideTheAddressDomain)
{
    struct Case {
        const char* name;
        const char* imapTarget;
        const char* smtpTarget;
        bool outside;
    };
    // One server outside is enough to set the mark. "imap.evilcorp.test" ends with the text
    // "corp.test" but is no subdomain of it, so the comparison must respect the dot between
    // labels.
    const Case cases[] = {
        {"both in the domain", "imap.corp.test.", "smtp.mail.corp.test", false},
        {"the domain itself", "corp.test", "corp.test", false},
        {"IMAP at another domain", "imap.elsewhere.test", "smtp.corp.test", true},
        {"SMTP at another domain", "imap.corp.test", "smtp.elsewhere.test", true},
        {"a look-alike suffix is another domain", "imap.evilcorp.test", "smtp.corp.test", true},
        {"an IP address", "192.0.2.7", "smtp.corp.test", true},
    };
    for (const Case& c : cases) {
        DiscoveryFixture fixture;
        fixture.dns->srv[QStringLiteral("_imaps._tcp.corp.test")] = {{QString::fromLatin1(c.imapTarget), 993, 0, 0}};
        fixture.dns->srv[QStringLiteral("_submissions._tcp.corp.test")] = {{QString::fromLatin1(c.smtpTarget), 465, 0, 0}};
        const auto found = fixture.discover(QStringLiteral("me@corp.test"));
        ASSERT_TRUE(found) << c.name;
        EXPECT_EQ(found->source, DiscoverySource::DnsSrv) << c.name;
        EXPECT_EQ(found->outsideDomain, c.outside) << c.name;
    }
}

// The guess from the mail exchanger keeps the part its owner registered, by
// the public-suffix list: never a public suffix such as "co.uk".
TEST(ServerDiscovery, TheMailExchangerGuessKeepsTheRegisteredDomain)
{
    struct Case {
        const char* address;
        const char* mx;
        const char* imapHost;
        bool outside;
    };
    // "mx1.eu.mail.acme.co.uk" becomes "acme.co.uk": "co.uk" is a public suffix, so one more label
    // is kept. The last column compares that domain with the address's own, so the same exchanger
    // is inside for one address and outside for another.
    const Case cases[] = {
        {"me@acme.co.uk", "mx.acme.co.uk.", "imap.acme.co.uk", false},
        {"me@acme.co.uk", "mx1.eu.mail.acme.co.uk", "imap.acme.co.uk", false},
        {"me@shop.test", "mx.acme.co.uk", "imap.acme.co.uk", true},
        {"me@corp.test", "mx2.hoster.com.au", "imap.hoster.com.au", true},
        {"me@corp.test", "mx1.mail.corp.test", "imap.corp.test", false},
    };
    for (const Case& c : cases) {
        DiscoveryFixture fixture;
        fixture.dns->mx[addressDomain(QString::fromLatin1(c.address))] = {QString::fromLatin1(c.mx)};
        const auto found = fixture.discover(QString::fromLatin1(c.address));
        ASSERT_TRUE(found) << c.mx;
        EXPECT_EQ(found->imap.host, c.imapHost) << c.mx;
        // Swaps the first four letters, so "imap.acme.co.uk" becomes the expected
        // "smtp.acme.co.uk".
        EXPECT_EQ(found->smtp.host, QString::fromLatin1(c.imapHost).replace(0, 4, QStringLiteral("smtp"))) << c.mx;
        EXPECT_EQ(found->outsideDomain, c.outside) << c.mx;
    }
    // An exchanger that is itself a public suffix leaves nothing to guess.
    DiscoveryFixture fixture;
    fixture.dns->mx[QStringLiteral("corp.test")] = {QStringLiteral("co.uk")};
    EXPECT_FALSE(fixture.discover(QStringLiteral("me@corp.test")));
}

TEST(ServerDiscovery, FindsNothingForAnAddressWithoutAUsableDomainOrRecords)
{
    DiscoveryFixture fixture;
    // Covers an empty string, a missing "@", an empty domain, a single label, a blank inside the
    // domain, and labels that start or end with a hyphen.
    for (const char* address : {"", "no-at-sign", "me@", "me@localhost", "me@exa mple.com", "me@-bad-.test"})
        EXPECT_FALSE(fixture.discover(QString::fromLatin1(address))) << address;
    // Must stay ahead of the next call, whose domain is well formed and does lead to lookups.
    EXPECT_TRUE(fixture.dns->asked.empty()) << "nothing is looked up for an unusable domain";
    // Here every step runs and comes back empty, which gives no result rather than an error.
    EXPECT_FALSE(fixture.discover(QStringLiteral("me@empty.test")));
}

}  // namespace
}  // namespace fenro
