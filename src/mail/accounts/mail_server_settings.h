#pragma once

#include "store/accounts/imap_config.h"

#include <QString>

namespace fenro {

// Where one mail server listens and how the connection is protected.
struct MailServer {
    QString host{};
    int port = 0;
    TransportSecurity security = TransportSecurity::ImplicitTls;

    bool operator==(const MailServer&) const = default;
};

// Which lookup found a mailbox's servers; the lookups run in this order.
enum class DiscoverySource { BuiltIn, DnsSrv, Autoconfig, MxGuess };

// "built-in", "dns-srv", "autoconfig" or "mx-guess".
QString sourceName(DiscoverySource source);

// The servers found for an address, and the user name to log in with.
struct DiscoveredServers {
    MailServer imap{};
    MailServer smtp{};
    QString username{};
    DiscoverySource source = DiscoverySource::BuiltIn;
    // A server lies outside the address's own domain (a lookup named it, not
    // the built-in table): the person confirms it before a password goes
    // there.
    bool outsideDomain = false;

    bool operator==(const DiscoveredServers&) const = default;
};

// The domain of an address ("example.com" for "me@Example.com."), lower
// case; empty when the address has no "@" or the domain is not a plain host
// name.
QString addressDomain(const QString& address);

// True for a host name made of letters, digits, hyphens and dots only: what
// may come back from a lookup and be connected to.
bool isPlainHostName(const QString& host);

}  // namespace fenro
