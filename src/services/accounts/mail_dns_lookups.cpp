/*
 * Answers SRV and MX questions with Qt's DNS lookup, using a new lookup object for each question.
 * Both methods point the lookup at the configured nameserver, if any, and wait through one shared
 * helper. When that reports false, they return their still empty list, so callers see no errors.
 */
#include "services/accounts/mail_dns_lookups.h"

#include <QCoro/QCoroSignal>
#include <QDnsLookup>

#include <algorithm>
#include <memory>

namespace fenro {

namespace {

// Starts a lookup and waits for it, at most `timeout`; false on a time-out
// or a failed lookup.
QCoro::Task<bool> answered(QDnsLookup* lookup, std::chrono::milliseconds timeout)
{
    lookup->lookup();
    const auto finished = co_await qCoro(lookup, &QDnsLookup::finished, timeout);
    if (!finished) {
        // The time-out came first and the lookup is still running, so it is stopped before the
        // caller destroys it.
        lookup->abort();
        co_return false;
    }
    co_return lookup->error() == QDnsLookup::NoError;
}

}  // namespace

QtMailDnsLookups::QtMailDnsLookups(std::chrono::milliseconds timeout, std::optional<QHostAddress> nameserver)
    : timeout_(timeout), nameserver_(std::move(nameserver))
{
}

QCoro::Task<std::vector<ServiceRecord>> QtMailDnsLookups::services(QString name)
{
    // The coroutine frame owns the lookup, which keeps it alive across the wait and frees it on
    // each way out.
    const auto lookup = std::make_unique<QDnsLookup>(QDnsLookup::SRV, name);
    if (nameserver_)
        lookup->setNameserver(*nameserver_);
    std::vector<ServiceRecord> records;
    if (!co_await answered(lookup.get(), timeout_))
        co_return records;
    for (const QDnsServiceRecord& record : lookup->serviceRecords())
        records.push_back({.target = record.target(),
                           .port = record.port(),
                           .priority = record.priority(),
                           .weight = record.weight()});
    co_return records;
}

QCoro::Task<std::vector<QString>> QtMailDnsLookups::mailExchangers(QString domain)
{
    const auto lookup = std::make_unique<QDnsLookup>(QDnsLookup::MX, domain);
    if (nameserver_)
        lookup->setNameserver(*nameserver_);
    std::vector<QString> hosts;
    if (!co_await answered(lookup.get(), timeout_))
        co_return hosts;
    QList<QDnsMailExchangeRecord> records = lookup->mailExchangeRecords();
    // A lower preference number means more preferred. The stable sort keeps equal ones in the
    // order received: a (20), b (10), c (10) becomes b, c, a.
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& a, const auto& b) { return a.preference() < b.preference(); });
    for (const QDnsMailExchangeRecord& record : records)
        hosts.push_back(record.exchange());
    co_return hosts;
}

}  // namespace fenro
