#include "mime/mail_link.h"

#include "parsers/display_text.h"

#include <QRegularExpression>

namespace fenro {
namespace {

const QString referencePrefix = QStringLiteral("link:");

QString withoutWww(const QString& host)
{
    return host.startsWith(QLatin1String("www.")) ? host.mid(4) : host;
}

// Whether `host` is `named` or lies under it.
bool isSameOrUnder(const QString& host, const QString& named)
{
    const QString bare = withoutWww(host.toLower());
    const QString expected = withoutWww(named.toLower());
    return bare == expected || bare.endsWith(QLatin1Char('.') + expected);
}

QString mailtoAddress(const QUrl& target)
{
    return target.path().section(QLatin1Char('?'), 0, 0).section(QLatin1Char(','), 0, 0).trimmed().toLower();
}

// The host or the address a link's target names.
QString targetHost(const QUrl& target)
{
    if (target.scheme().toLower() == QLatin1String("mailto"))
        return mailtoAddress(target).section(QLatin1Char('@'), 1);
    return target.host();
}

}  // namespace

QString linkReference(qsizetype index)
{
    return referencePrefix + QString::number(index);
}

qsizetype linkIndexOf(const QString& reference)
{
    if (!reference.startsWith(referencePrefix))
        return -1;
    bool ok = false;
    const qsizetype index = reference.mid(referencePrefix.size()).toLongLong(&ok);
    return ok && index >= 0 ? index : -1;
}

bool isOpenableLink(const QUrl& target)
{
    if (!target.isValid())
        return false;
    const QString scheme = target.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !target.host().isEmpty();
    return scheme == QLatin1String("mailto") && mailtoAddress(target).contains(QLatin1Char('@'));
}

bool misleads(const MailLink& link)
{
    static const QRegularExpression address(QStringLiteral(R"([\w.%+-]+@([\w-]+(?:\.[\w-]+)+))"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression host(QStringLiteral(R"((?:^|[^\w@.-])((?:[\w-]+\.)+[a-z]{2,})(?![\w-]))"),
                                         QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::UseUnicodePropertiesOption);
    const QString text = displayText(link.text);
    const bool toMail = link.target.scheme().toLower() == QLatin1String("mailto");
    if (const QRegularExpressionMatch named = address.match(text); named.hasMatch())
        return !toMail || named.captured(0).toLower() != mailtoAddress(link.target);
    if (const QRegularExpressionMatch named = host.match(text); named.hasMatch())
        return !isSameOrUnder(targetHost(link.target), named.captured(1));
    return false;
}

QString shownTarget(const QUrl& target)
{
    return displayText(target.toString(QUrl::FullyEncoded));
}

}  // namespace fenro
