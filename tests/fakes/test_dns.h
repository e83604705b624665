#pragma once

#include "services/accounts/mail_dns_lookups.h"
#include "services/accounts/server_discovery.h"
#include "support/mail_peers.h"

#include <memory>

namespace fenro::test {

// DNS without a single record: what a test asks when the DNS peer is not
// running, so that no test question reaches the machine's own resolver.
class NoDnsRecords final : public MailDnsLookups {
public:
    QCoro::Task<std::vector<ServiceRecord>> services(QString) override { co_return std::vector<ServiceRecord>{}; }
    QCoro::Task<std::vector<QString>> mailExchangers(QString) override { co_return std::vector<QString>{}; }
};

// The test DNS peer when it runs, else DNS without a record.
inline std::shared_ptr<MailDnsLookups> testDns(const MailPeers& peers)
{
    if (peers.dnsServer.isEmpty())
        return std::make_shared<NoDnsRecords>();
    return std::make_shared<QtMailDnsLookups>(std::chrono::seconds(2), QHostAddress(peers.dnsServer));
}

// Discovery that asks nobody: no DNS record and no autoconfig location, so
// that only the built-in table of public services finds anything.
inline std::shared_ptr<ServerDiscovery> offlineDiscovery()
{
    return std::make_shared<ServerDiscovery>(std::make_shared<NoDnsRecords>(),
                                             std::make_shared<AutoconfigClient>(std::chrono::seconds(1), 1024),
                                             [](const QString&) { return std::vector<QUrl>{}; });
}

}  // namespace fenro::test
