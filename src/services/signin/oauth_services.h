#pragma once

#include "core/async/clock.h"
#include "core/native/url_launcher.h"
#include "core/storage/secret_vault.h"
#include "services/signin/oauth_account_providers.h"
#include "services/signin/oauth_sign_in.h"

#include <memory>

namespace fenro {

// The token endpoints, REST services and consent pages of this build.
struct OAuthServices {
    std::shared_ptr<OAuthAccountProviders> accountProviders{};
    std::shared_ptr<OAuthSignIn> signIn{};

    static OAuthServices configured(std::shared_ptr<SecretVault> secrets, std::shared_ptr<UrlLauncher> launcher,
                                    std::shared_ptr<Clock> clock, std::shared_ptr<TimerFactory> timers);
};

}  // namespace fenro
