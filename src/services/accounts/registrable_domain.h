#pragma once

#include <QString>

namespace fenro {

// The part of a host name that one owner registered, by the public-suffix
// list (through libpsl): "acme.co.uk" for "mx.acme.co.uk", "example.com" for
// "imap.mail.example.com". Empty for a public suffix itself ("co.uk"), an IP
// address, or a name that is not a host name.
QString registrableDomain(const QString& host);

// Whether `host` belongs to the owner of `domain`: the same registrable
// domain, or for a domain without one, the domain itself or a name under it.
bool isWithinDomain(const QString& host, const QString& domain);

}  // namespace fenro
