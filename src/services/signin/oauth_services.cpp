/*
 * Assembles the sign-in services from the build's URLs and the configured OAuth clients. One
 * GoogleAuth and one MicrosoftAuth serve both halves: the sign-in trades authorization codes
 * through them, the account providers refresh tokens. The halves also share the vault, through
 * which a refresh token stored at sign-in reaches the later trades.
 */
#include "services/signin/oauth_services.h"

#include "core/config/build_config.h"
#include "services/signin/google_auth.h"
#include "services/signin/microsoft_auth.h"
#include "services/signin/oauth_clients.h"

namespace fenro {

OAuthServices OAuthServices::configured(std::shared_ptr<SecretVault> secrets, std::shared_ptr<UrlLauncher> launcher,
                                        std::shared_ptr<Clock> clock, std::shared_ptr<TimerFactory> timers)
{
    const QString gmailUrl = QString::fromUtf8(build_config::gmailApiUrl);
    const QString graphUrl = QString::fromUtf8(build_config::graphApiUrl);
    const OAuthClients clients = OAuthClients::configured();
    auto google = std::make_shared<GoogleAuth>(QString::fromUtf8(build_config::googleOauthUrl), clients.googleClientId,
                                               clients.googleClientSecret, clock);
    auto microsoft = std::make_shared<MicrosoftAuth>(QString::fromUtf8(build_config::microsoftLoginUrl),
                                                     clients.microsoftClientId, clock);
    // The initializers run in order: accountProviders copies secrets before signIn moves it. A
    // move in the first would leave the second with a null pointer.
    return OAuthServices{
        .accountProviders = std::make_shared<OAuthAccountProviders>(OAuthAccountProviders::Services{
            .secrets = secrets, .googleAuth = google, .microsoftAuth = microsoft, .clock = clock, .gmailUrl = gmailUrl, .graphUrl = graphUrl}),
        .signIn = std::make_shared<OAuthSignIn>(OAuthSignIn::Services{
            .launcher = std::move(launcher),
            .secrets = std::move(secrets),
            .timers = std::move(timers),
            .google = OAuthSignIn::googleClient(google, gmailUrl, clients.googleClientId),
            .microsoft = OAuthSignIn::microsoftClient(microsoft, graphUrl, clients.microsoftClientId),
        }),
    };
}

}  // namespace fenro
