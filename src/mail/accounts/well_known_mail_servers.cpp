/*
 * Answers server lookups from a fixed table, without any network access. An address's domain is
 * compared whole, while an MX host is matched by its ending; either way the first matching row is
 * turned into the result by the same helper.
 */
#include "mail/accounts/well_known_mail_servers.h"

#include <vector>

namespace fenro {

namespace {

// A row may leave either list empty, which makes it unreachable by that lookup. IMAP has no
// security field because every row uses implicit TLS; SMTP varies, so its port and security must
// be changed together.
struct Provider {
    std::vector<const char*> domains;
    std::vector<const char*> mxSuffixes;
    const char* imapHost;
    int imapPort;
    const char* smtpHost;
    int smtpPort;
    TransportSecurity smtpSecurity;
};

constexpr auto tls = TransportSecurity::ImplicitTls;
constexpr auto starttls = TransportSecurity::StartTls;

// Each service's own documentation for mail clients.
const std::vector<Provider>& providers()
{
    // Each MX suffix starts with a dot so that it matches only at a label boundary:
    // "mx.notgoogle.com" does not end with ".google.com". Write new entries in lower case, since
    // the MX lookup compares case-sensitively.
    static const std::vector<Provider> table{
        {{"gmail.com", "googlemail.com"},
         {".google.com", ".googlemail.com"},
         "imap.gmail.com",
         993,
         "smtp.gmail.com",
         465,
         tls},
        {{"outlook.com", "hotmail.com", "live.com", "msn.com"},
         {},
         "outlook.office365.com",
         993,
         "smtp-mail.outlook.com",
         587,
         starttls},
        {{}, {".mail.protection.outlook.com"}, "outlook.office365.com", 993, "smtp.office365.com", 587, starttls},
        {{"yahoo.com", "ymail.com"}, {".yahoodns.net"}, "imap.mail.yahoo.com", 993, "smtp.mail.yahoo.com", 465, tls},
        {{"icloud.com", "me.com", "mac.com"},
         {".mail.icloud.com"},
         "imap.mail.me.com",
         993,
         "smtp.mail.me.com",
         587,
         starttls},
        {{"aol.com"}, {}, "imap.aol.com", 993, "smtp.aol.com", 465, tls},
        {{"gmx.com"}, {}, "imap.gmx.com", 993, "mail.gmx.com", 465, tls},
        {{"mail.com"}, {}, "imap.mail.com", 993, "smtp.mail.com", 465, tls},
    };
    return table;
}

DiscoveredServers serversOf(const Provider& provider, const QString& email)
{
    // The whole address is the login name, and outsideDomain keeps its default of false.
    return {
        .imap = {QLatin1String(provider.imapHost), provider.imapPort, tls},
        .smtp = {QLatin1String(provider.smtpHost), provider.smtpPort, provider.smtpSecurity},
        .username = email,
        .source = DiscoverySource::BuiltIn,
    };
}

}  // namespace

std::optional<DiscoveredServers> wellKnownServers(const QString& domain, const QString& email)
{
    for (const Provider& provider : providers())
        for (const char* known : provider.domains)
            if (domain.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
                return serversOf(provider, email);
    return std::nullopt;
}

std::optional<DiscoveredServers> wellKnownServersForMx(const QString& mxHost, const QString& email)
{
    // DNS names ignore case and may end in a root dot: "ASPMX.L.GOOGLE.COM." becomes
    // "aspmx.l.google.com", which ends with ".google.com" and gives the Gmail servers.
    QString host = mxHost.toLower();
    if (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    for (const Provider& provider : providers())
        for (const char* suffix : provider.mxSuffixes)
            if (host.endsWith(QLatin1String(suffix)))
                return serversOf(provider, email);
    return std::nullopt;
}

}  // namespace fenro
