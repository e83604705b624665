#pragma once

#include <QString>

namespace fenro {

// The OAuth clients this copy signs in with. Each value comes from the first
// place that sets it: the environment (FENRO_GOOGLE_CLIENT_ID,
// FENRO_GOOGLE_CLIENT_SECRET, FENRO_MICROSOFT_CLIENT_ID), the user's
// $XDG_CONFIG_HOME/fenro/oauth.json
//   {"google": {"clientId": "…", "clientSecret": "…"}, "microsoft": {"clientId": "…"}}
// or the build. An empty client id means that provider cannot be used.
struct OAuthClients {
    QString googleClientId{};
    QString googleClientSecret{};
    QString microsoftClientId{};

    static OAuthClients configured();
};

}  // namespace fenro
