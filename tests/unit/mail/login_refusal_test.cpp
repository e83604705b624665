/*
 * Checks how a mail server's refusal of a login is turned into a message for the user. Each case
 * pairs a server reply with the advice expected from it; loginRefusal builds the exception, and
 * its text must open with the server and the advice and still quote the reply.
 */
#include "mail/imap/login_refusal.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

// The replies of the big providers, as their servers send them.
TEST(LoginRefusal, SaysWhatTheProvidersReplyAsksFor)
{
    struct Case {
        const char* reply;
        const char* advice;
    };
    // The third reply carries both the general AUTHENTICATIONFAILED tag and a request for an app
    // password, so the more specific advice has to win over the general one.
    const Case cases[] = {
        {"[ALERT] Application-specific password required: https://support.google.com/accounts/answer/185833 (Failure)",
         "asks for an app password"},
        {"534-5.7.9 Application-specific password required. Learn more at 534 5.7.9 https://support.google.com",
         "asks for an app password"},
        {"[AUTHENTICATIONFAILED] LOGIN Invalid credentials or app password required", "asks for an app password"},
        {"535 5.7.139 Authentication unsuccessful, basic authentication is disabled.",
         "does not accept passwords for this account"},
        {"AUTHENTICATE failed. BasicAuthBlocked", "does not accept passwords for this account"},
        {"[ALERT] Please log in via your web browser: https://support.google.com/mail/accounts/answer/78754",
         "does not accept passwords for this account"},
        {"[AUTHENTICATIONFAILED] Authentication failed.", "did not accept the user name or password"},
        {"535 5.7.8 Error: authentication failed", "did not accept the user name or password"},
    };
    for (const Case& c : cases) {
        const LoginRefusedException refusal =
            loginRefusal(QStringLiteral("mail.test:993"), QString::fromLatin1(c.reply));
        const QString text = QString::fromUtf8(refusal.what());
        EXPECT_TRUE(text.startsWith(QStringLiteral("mail.test:993 ") + QLatin1String(c.advice))) << text.toStdString();
        // Comparing the first 30 characters is enough to show that the reply is quoted.
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.reply).left(30))) << "the server's own words are kept";
    }
}

}  // namespace
}  // namespace fenro
