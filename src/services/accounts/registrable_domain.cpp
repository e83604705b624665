/*
 * Compares host names by their registered owner, using libpsl. Both public functions first bring
 * names into one form: trimmed, lower case and without a trailing dot.
 */
#include "services/accounts/registrable_domain.h"

#include "mail/accounts/mail_server_settings.h"

#include <QHostAddress>

#include <libpsl.h>

namespace fenro {
namespace {

// The newest list on the machine (Debian's publicsuffix data), else the one
// built into libpsl.
const psl_ctx_t* suffixList()
{
    // Loaded once, on first use, and kept until the process ends, so the pointer stays valid for
    // later calls.
    static const psl_ctx_t* const list = [] {
        const psl_ctx_t* latest = psl_latest(nullptr);
        return latest ? latest : psl_builtin();
    }();
    return list;
}

QString lowerHost(QString host)
{
    host = host.trimmed().toLower();
    if (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    return host;
}

}  // namespace

QString registrableDomain(const QString& host)
{
    const QString name = lowerHost(host);
    if (!isPlainHostName(name) || !QHostAddress(name).isNull() || suffixList() == nullptr)
        return {};
    const QByteArray ascii = name.toLatin1();
    // The result points into `ascii`, so it is copied into a QString before that buffer goes away.
    const char* found = psl_registrable_domain(suffixList(), ascii.constData());
    return found ? QString::fromLatin1(found) : QString();
}

bool isWithinDomain(const QString& host, const QString& domain)
{
    const QString name = lowerHost(host);
    const QString owner = lowerHost(domain);
    if (name.isEmpty() || owner.isEmpty() || !QHostAddress(name).isNull())
        return false;
    const QString registered = registrableDomain(owner);
    if (!registered.isEmpty())
        return registrableDomain(name) == registered;
    // The leading dot keeps the match on a label boundary: for the domain "corp", "mail.corp"
    // matches and "mycorp" does not.
    return name == owner || name.endsWith(QLatin1Char('.') + owner);
}

}  // namespace fenro
