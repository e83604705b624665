/*
 * Sorts a refused login into one of three pieces of advice by looking for known phrases in the
 * server's reply. It just builds the exception; throwing it is left to the caller. A new provider
 * wording is supported by adding a phrase to one of the two tables.
 */
#include "mail/imap/login_refusal.h"

#include <array>

namespace fenro {

namespace {

// Gmail ("Application-specific password required", 534 5.7.9) and Yahoo and
// iCloud ("app password", "app-specific password").
constexpr std::array appPasswordReplies{"application-specific password", "app-specific password", "app password",
                                        "5.7.9"};
// Microsoft 365 with basic authentication off (5.7.139, "BasicAuthBlocked")
// and Google accounts that only allow a browser sign-in.
constexpr std::array oauthReplies{"basic authentication is disabled", "basicauthblocked", "5.7.139",
                                  "log in via your web browser", "web login required"};

// N is deduced, so tables of different lengths can be passed. Phrases match anywhere in the reply,
// without letter case.
template <std::size_t N>
bool mentions(const QString& reply, const std::array<const char*, N>& phrases)
{
    for (const char* phrase : phrases)
        if (reply.contains(QLatin1String(phrase), Qt::CaseInsensitive))
            return true;
    return false;
}

}  // namespace

LoginRefusedException loginRefusal(const QString& server, const QString& reply)
{
    // Shortened for display only: the matching below reads the full reply, so a phrase after
    // character 200 still counts.
    const QString said = reply.simplified().left(200);
    // Tested first, so a reply with phrases from both tables gets the app password advice.
    if (mentions(reply, appPasswordReplies))
        return LoginRefusedException(QStringLiteral("%1 asks for an app password: create one in your provider's "
                                                    "security settings and use it instead of your usual password "
                                                    "(the server said: %2)")
                                         .arg(server, said));
    if (mentions(reply, oauthReplies))
        return LoginRefusedException(QStringLiteral("%1 does not accept passwords for this account: sign in with "
                                                    "Connect Gmail or Connect Microsoft 365 instead (the server "
                                                    "said: %2)")
                                         .arg(server, said));
    return LoginRefusedException(
        QStringLiteral("%1 did not accept the user name or password; check them and try again (the server said: %2)")
            .arg(server, said));
}

}  // namespace fenro
