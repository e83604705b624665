#pragma once

#include "services/accounts/autoconfig_client.h"
#include "services/accounts/mail_dns_lookups.h"
#include "mail/accounts/mail_server_settings.h"

#include <QCoro/QCoroTask>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace fenro {

// Finds the IMAP and SMTP servers of an address, trying in turn the built-in
// table of public services, DNS SRV records (_imaps, _imap, _submissions,
// _submission), the autoconfig document over HTTPS, and a guess from the
// domain's MX host; the first step that names both servers wins. Each lookup
// is asynchronous and time-limited, so the caller's thread never blocks.
class ServerDiscovery {
public:
    // Where the autoconfig document of a domain may be, in order.
    using AutoconfigLocations = std::function<std::vector<QUrl>(const QString& domain)>;

    ServerDiscovery(std::shared_ptr<MailDnsLookups> dns, std::shared_ptr<AutoconfigClient> autoconfig,
                    AutoconfigLocations locations = standardAutoconfigLocations);

    // Lookups through the system resolver and the internet, each limited to
    // a few seconds, and autoconfig documents of at most 64 KiB.
    static std::shared_ptr<ServerDiscovery> standard();

    // None when the address has no usable domain or no step found both servers.
    QCoro::Task<std::optional<DiscoveredServers>> discover(QString email);

    // https://autoconfig.<domain>/mail/config-v1.1.xml, then
    // https://<domain>/.well-known/autoconfig/mail/config-v1.1.xml.
    static std::vector<QUrl> standardAutoconfigLocations(const QString& domain);

    // The steps, each on its own.
    QCoro::Task<std::optional<DiscoveredServers>> fromServiceRecords(QString domain, QString email);
    QCoro::Task<std::optional<DiscoveredServers>> fromAutoconfig(QString domain, QString email);
    QCoro::Task<std::optional<DiscoveredServers>> fromMailExchanger(QString domain, QString email);

private:
    QCoro::Task<std::optional<MailServer>> preferredService(QString secureName, QString startTlsName);

    std::shared_ptr<MailDnsLookups> dns_;
    std::shared_ptr<AutoconfigClient> autoconfig_;
    AutoconfigLocations locations_;
};

}  // namespace fenro
