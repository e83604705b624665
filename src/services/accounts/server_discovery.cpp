/*
 * Asks up to four sources in turn until one names both an IMAP and an SMTP server. The built-in
 * table comes first and its answer is returned as it stands. Results from SRV records, autoconfig
 * documents and the MX host pass through a check that marks servers outside the address's domain.
 * A partial find, such as IMAP without SMTP, counts as nothing, and the next source is asked.
 */
#include "services/accounts/server_discovery.h"

#include "mail/accounts/well_known_mail_servers.h"
#include "services/accounts/registrable_domain.h"
#include "parsers/format_exception.h"
#include "parsers/mail_autoconfig.h"

#include <algorithm>

namespace fenro {

namespace {

// The record to use first: lowest priority, then highest weight. A target of
// "." says the service is not offered at all.
std::optional<MailServer> bestRecord(std::vector<ServiceRecord> records, TransportSecurity security)
{
    // Unusable records go before the ranking, so a bad one with the best priority cannot hide a
    // good one. DNS targets may end in a dot, which is removed on a copy for the host name check
    // and again below for the chosen host.
    std::erase_if(records, [](const ServiceRecord& record) {
        QString target = record.target;
        if (target.endsWith(QLatin1Char('.')))
            target.chop(1);
        return record.port < 1 || record.port > 65535 || !isPlainHostName(target);
    });
    if (records.empty())
        return std::nullopt;
    // Of the (priority, weight) pairs (10, 5), (10, 20) and (20, 90), the second wins: priority 10
    // beats 20, then weight 20 beats 5. Weight only breaks ties here; there is no random choice.
    const auto best = std::min_element(records.begin(), records.end(), [](const auto& a, const auto& b) {
        return a.priority != b.priority ? a.priority < b.priority : a.weight > b.weight;
    });
    QString host = best->target;
    if (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    return MailServer{.host = host, .port = best->port, .security = security};
}

QString withAddress(QString pattern, const QString& email)
{
    const qsizetype at = email.lastIndexOf(QLatin1Char('@'));
    pattern.replace(QLatin1String("%EMAILADDRESS%"), email);
    pattern.replace(QLatin1String("%EMAILLOCALPART%"), email.left(at));
    pattern.replace(QLatin1String("%EMAILDOMAIN%"), email.mid(at + 1));
    return pattern;
}

std::optional<TransportSecurity> socketSecurity(const QString& socketType)
{
    // Any other type gives none, and usableServer() relies on that to pass over unencrypted
    // servers.
    if (socketType.compare(QLatin1String("SSL"), Qt::CaseInsensitive) == 0)
        return TransportSecurity::ImplicitTls;
    if (socketType.compare(QLatin1String("STARTTLS"), Qt::CaseInsensitive) == 0)
        return TransportSecurity::StartTls;
    return std::nullopt;
}

// The first server of `type` that can be used safely: a plain host name, a
// port, and TLS or STARTTLS (a server without either is passed over).
const AutoconfigServer* usableServer(const std::vector<AutoconfigServer>& servers, const QString& type,
                                     const QString& email)
{
    // Placeholders are filled in before the host name check, because a raw pattern with percent
    // signs is not a host name. The returned pointer refers into `servers` and is valid only while
    // that vector lives unchanged.
    for (const AutoconfigServer& server : servers)
        if (server.type == type && server.port != 0 && socketSecurity(server.socketType)
            && isPlainHostName(withAddress(server.hostname, email)))
            return &server;
    return nullptr;
}

MailServer serverOf(const AutoconfigServer& server, const QString& email)
{
    // Call this only with a server that usableServer() accepted; the dereference needs a socket
    // type that is known.
    return {withAddress(server.hostname, email), server.port, *socketSecurity(server.socketType)};
}

std::optional<DiscoveredServers> serversOf(const MailAutoconfig& config, const QString& email)
{
    const AutoconfigServer* imap = usableServer(config.incoming, QStringLiteral("imap"), email);
    const AutoconfigServer* smtp = usableServer(config.outgoing, QStringLiteral("smtp"), email);
    if (imap == nullptr || smtp == nullptr)
        return std::nullopt;
    // The login name comes from the IMAP entry, and the full address stands in when that entry has
    // none.
    const QString username = withAddress(imap->username, email);
    return DiscoveredServers{
        .imap = serverOf(*imap, email),
        .smtp = serverOf(*smtp, email),
        .username = username.isEmpty() ? email : username,
        .source = DiscoverySource::Autoconfig,
    };
}

// What a lookup found, marked when a server lies outside the domain.
std::optional<DiscoveredServers> judged(std::optional<DiscoveredServers> found, const QString& domain)
{
    // One host outside is enough for the mark: for example.com, imap.example.com together with
    // smtp.example.net sets it. An empty result passes through unchanged.
    if (found)
        found->outsideDomain = !isWithinDomain(found->imap.host, domain) || !isWithinDomain(found->smtp.host, domain);
    return found;
}

}  // namespace

ServerDiscovery::ServerDiscovery(std::shared_ptr<MailDnsLookups> dns, std::shared_ptr<AutoconfigClient> autoconfig,
                                 AutoconfigLocations locations)
    : dns_(std::move(dns)), autoconfig_(std::move(autoconfig)), locations_(std::move(locations))
{
}

std::shared_ptr<ServerDiscovery> ServerDiscovery::standard()
{
    // The limits apply per lookup and the steps run one after another, so they add up. When
    // nothing answers, two SRV questions, two documents and one MX question take about 31 seconds
    // (2 × 5 + 2 × 8 + 5).
    return std::make_shared<ServerDiscovery>(std::make_shared<QtMailDnsLookups>(std::chrono::seconds(5)),
                                             std::make_shared<AutoconfigClient>(std::chrono::seconds(8), 64 * 1024));
}

std::vector<QUrl> ServerDiscovery::standardAutoconfigLocations(const QString& domain)
{
    return {
        QUrl(QStringLiteral("https://autoconfig.%1/mail/config-v1.1.xml").arg(domain)),
        QUrl(QStringLiteral("https://%1/.well-known/autoconfig/mail/config-v1.1.xml").arg(domain)),
    };
}

QCoro::Task<std::optional<DiscoveredServers>> ServerDiscovery::discover(QString email)
{
    // Trimmed first, because the address is used below as the login name and to fill in autoconfig
    // placeholders, not just to find the domain.
    email = email.trimmed();
    const QString domain = addressDomain(email);
    if (domain.isEmpty())
        co_return std::nullopt;
    std::optional<DiscoveredServers> found = wellKnownServers(domain, email);
    // Table entries skip judged(), so their `outsideDomain` stays as the table lookup set it.
    if (found)
        co_return found;
    found = co_await fromServiceRecords(domain, email);
    if (found)
        co_return judged(std::move(found), domain);
    found = co_await fromAutoconfig(domain, email);
    if (found)
        co_return judged(std::move(found), domain);
    found = co_await fromMailExchanger(domain, email);
    co_return judged(std::move(found), domain);
}

QCoro::Task<std::optional<MailServer>> ServerDiscovery::preferredService(QString secureName, QString startTlsName)
{
    // The STARTTLS name is asked only when the implicit TLS name gives no usable record.
    // Priorities are therefore compared within one name and not between the two.
    std::vector<ServiceRecord> secureRecords = co_await dns_->services(secureName);
    std::optional<MailServer> server = bestRecord(std::move(secureRecords), TransportSecurity::ImplicitTls);
    if (server)
        co_return server;
    std::vector<ServiceRecord> startTlsRecords = co_await dns_->services(startTlsName);
    server = bestRecord(std::move(startTlsRecords), TransportSecurity::StartTls);
    co_return server;
}

QCoro::Task<std::optional<DiscoveredServers>> ServerDiscovery::fromServiceRecords(QString domain, QString email)
{
    const std::optional<MailServer> imap =
        co_await preferredService(QStringLiteral("_imaps._tcp.") + domain, QStringLiteral("_imap._tcp.") + domain);
    // Stopping here saves the two SMTP questions, as half a result would be dropped anyway.
    if (!imap)
        co_return std::nullopt;
    const std::optional<MailServer> smtp = co_await preferredService(QStringLiteral("_submissions._tcp.") + domain,
                                                                     QStringLiteral("_submission._tcp.") + domain);
    if (!smtp)
        co_return std::nullopt;
    // SRV records carry no login name, so the full address is used.
    co_return DiscoveredServers{.imap = *imap, .smtp = *smtp, .username = email, .source = DiscoverySource::DnsSrv};
}

QCoro::Task<std::optional<DiscoveredServers>> ServerDiscovery::fromAutoconfig(QString domain, QString email)
{
    // A failed download, a document that does not parse and one without both servers all lead on
    // to the next location, so the order of the list decides which document wins.
    for (const QUrl& location : locations_(domain)) {
        const std::optional<QByteArray> document = co_await autoconfig_->fetch(location);
        if (!document)
            continue;
        try {
            if (std::optional<DiscoveredServers> found = serversOf(parseMailAutoconfig(*document), email))
                co_return found;
        } catch (const FormatException&) {
            // A broken document says nothing; the next location may do better.
        }
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<DiscoveredServers>> ServerDiscovery::fromMailExchanger(QString domain, QString email)
{
    const std::vector<QString> exchangers = co_await dns_->mailExchangers(domain);
    if (exchangers.empty())
        co_return std::nullopt;
    // Only the most preferred exchanger is examined; mailExchangers() returns it first. It is put
    // in lower case without its trailing dot for the table lookup.
    QString host = exchangers.front().toLower();
    if (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    // The source is set here because the match rests on the MX host and not on the address's own
    // domain.
    if (std::optional<DiscoveredServers> known = wellKnownServersForMx(host, email)) {
        known->source = DiscoverySource::MxGuess;
        co_return known;
    }
    const QString base = registrableDomain(host);
    if (base.isEmpty())
        co_return std::nullopt;
    // An MX host of mx1.mail.example.net gives imap.example.net on port 993 and smtp.example.net
    // on port 465. The names are put together without any lookup, so the result is only a guess.
    co_return DiscoveredServers{
        .imap = {QStringLiteral("imap.") + base, 993, TransportSecurity::ImplicitTls},
        .smtp = {QStringLiteral("smtp.") + base, 465, TransportSecurity::ImplicitTls},
        .username = email,
        .source = DiscoverySource::MxGuess,
    };
}

}  // namespace fenro
