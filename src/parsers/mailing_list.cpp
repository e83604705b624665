/*
 * Sorts the addresses of an unsubscribe header into at most one one-click, one mailto and one web
 * way to leave, and derives a key for the list. unsubscribeMethods drives the helpers:
 * bracketedAddresses extracts candidates, isWeb and asksOneClick classify them, and listIdentifier
 * reads the key from the list's own header.
 */
#include "parsers/mailing_list.h"

#include <QRegularExpression>

#include <vector>

namespace fenro {
namespace {

// The addresses of a List-Unsubscribe value: each inside angle brackets,
// separated by commas, with any white space or comment between them.
std::vector<QUrl> bracketedAddresses(const QString& value)
{
    static const QRegularExpression bracketed(QStringLiteral("<([^<>]*)>"));
    std::vector<QUrl> addresses;
    for (const auto& match : bracketed.globalMatch(value)) {
        QString text = match.captured(1);
        // White space left inside the brackets, as by a folded header, would otherwise reach the
        // strict parse as part of the address.
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        const QUrl url(text, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty())
            addresses.push_back(url);
    }
    return addresses;
}

bool isWeb(const QUrl& url)
{
    return (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) && !url.host().isEmpty();
}

bool asksOneClick(const QString& unsubscribePost)
{
    return unsubscribePost.simplified().compare(QLatin1String("List-Unsubscribe=One-Click"), Qt::CaseInsensitive) == 0;
}

QString listIdentifier(const QString& listId)
{
    static const QRegularExpression bracketed(QStringLiteral("<([^<>\\s]+)>"));
    const auto match = bracketed.match(listId);
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

}  // namespace

std::optional<UnsubscribeMethods> unsubscribeMethods(const MailingListHeaders& headers)
{
    UnsubscribeMethods methods;
    for (const QUrl& url : bracketedAddresses(headers.unsubscribe)) {
        // The first of a kind wins. When one-click is asked for, two https addresses fill oneClick
        // and then web; otherwise the first fills web and the second is dropped.
        if (url.scheme() == QLatin1String("mailto") && !methods.mailto)
            methods.mailto = url;
        else if (url.scheme() == QLatin1String("https") && isWeb(url) && asksOneClick(headers.unsubscribePost)
                 && !methods.oneClick)
            methods.oneClick = url;
        else if (isWeb(url) && !methods.web)
            methods.web = url;
    }
    if (!methods.any())
        return std::nullopt;
    methods.listKey = listIdentifier(headers.listId);
    if (methods.listKey.isEmpty()) {
        const QUrl first = methods.oneClick ? *methods.oneClick : methods.mailto ? *methods.mailto : *methods.web;
        methods.listKey = first.toString(QUrl::RemoveQuery | QUrl::RemoveFragment).toLower();
    }
    return methods;
}

}  // namespace fenro
