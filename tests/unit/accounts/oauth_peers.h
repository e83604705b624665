#pragma once

#include "core/storage/secure_store.h"
#include "fakes/fake_secure_storage.h"
#include "fakes/manual_clock.h"
#include "fakes/scripted_http_service.h"
#include "services/signin/google_auth.h"
#include "services/signin/microsoft_auth.h"
#include "services/signin/oauth_account_providers.h"

#include <memory>

namespace fenro::test {

// Scripted token endpoints and mail services, and the OAuth account
// providers that reach them with refresh tokens from a fake keyring.
struct OAuthPeers {
    ScriptedHttpService google, microsoft, gmail, graph;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<FakeSecureStorage> storage = std::make_shared<FakeSecureStorage>();
    std::shared_ptr<OAuthAccountProviders> accounts = std::make_shared<OAuthAccountProviders>(OAuthAccountProviders::Services{
        .secrets = std::make_shared<SecureStore>(storage),
        .googleAuth = std::make_shared<GoogleAuth>(google.url(), "g-client", "", clock),
        .microsoftAuth = std::make_shared<MicrosoftAuth>(microsoft.url(), "m-client", clock),
        .clock = clock,
        .gmailUrl = gmail.url(),
        .graphUrl = graph.url(),
    });
};

}  // namespace fenro::test
