/*
 * Names discovery sources and reduces a mail address to a checked domain.
 */
#include "mail/accounts/mail_server_settings.h"

#include <QRegularExpression>

namespace fenro {

QString sourceName(DiscoverySource source)
{
    switch (source) {
    case DiscoverySource::BuiltIn:
        return QStringLiteral("built-in");
    case DiscoverySource::DnsSrv:
        return QStringLiteral("dns-srv");
    case DiscoverySource::Autoconfig:
        return QStringLiteral("autoconfig");
    case DiscoverySource::MxGuess:
        return QStringLiteral("mx-guess");
    }
    return {};
}

bool isPlainHostName(const QString& host)
{
    // The lookahead caps the whole name at 253 characters; each label has 1 to 63 and neither
    // starts nor ends with a hyphen, so "a-.com" fails.
    static const QRegularExpression pattern(
        QStringLiteral("^(?=.{1,253}$)([a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?)(\\.[a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?)*$"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(host).hasMatch();
}

QString addressDomain(const QString& address)
{
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    // Covers both a missing "@" (-1) and nothing before it (0).
    if (at < 1)
        return {};
    QString domain = address.mid(at + 1).trimmed().toLower();
    // One root dot is dropped; "example.com.." keeps one and fails the pattern.
    if (domain.endsWith(QLatin1Char('.')))
        domain.chop(1);
    return isPlainHostName(domain) && domain.contains(QLatin1Char('.')) ? domain : QString();
}

}  // namespace fenro
