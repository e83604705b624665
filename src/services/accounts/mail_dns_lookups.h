#pragma once

#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QString>

#include <chrono>
#include <optional>
#include <vector>

namespace fenro {

// One SRV record: where a service listens, by priority then weight.
struct ServiceRecord {
    QString target{};
    int port = 0;
    int priority = 0;
    int weight = 0;
};

// The DNS questions server discovery asks. A name that does not exist, a
// failed lookup and a time-out all answer "nothing".
class MailDnsLookups {
public:
    virtual ~MailDnsLookups() = default;

    // The SRV records of `name` (as "_imaps._tcp.example.com").
    virtual QCoro::Task<std::vector<ServiceRecord>> services(QString name) = 0;
    // The MX hosts of `domain`, most preferred first.
    virtual QCoro::Task<std::vector<QString>> mailExchangers(QString domain) = 0;
};

// Lookups through the system resolver, or through `nameserver` when one is
// given, each limited to `timeout`.
class QtMailDnsLookups final : public MailDnsLookups {
public:
    explicit QtMailDnsLookups(std::chrono::milliseconds timeout, std::optional<QHostAddress> nameserver = std::nullopt);

    QCoro::Task<std::vector<ServiceRecord>> services(QString name) override;
    QCoro::Task<std::vector<QString>> mailExchangers(QString domain) override;

private:
    std::chrono::milliseconds timeout_;
    std::optional<QHostAddress> nameserver_;
};

}  // namespace fenro
