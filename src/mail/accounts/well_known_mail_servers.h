#pragma once

#include "mail/accounts/mail_server_settings.h"

#include <QString>

#include <optional>

namespace fenro {

// The published IMAP and SMTP servers of the big public mailbox services,
// for an address at one of their own domains.
std::optional<DiscoveredServers> wellKnownServers(const QString& domain, const QString& email);

// The same services recognised from the host that receives a domain's mail
// (its MX), as for a company domain hosted by Google or Microsoft 365.
std::optional<DiscoveredServers> wellKnownServersForMx(const QString& mxHost, const QString& email);

}  // namespace fenro
