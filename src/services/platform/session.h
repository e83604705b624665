#pragma once

#include "services/platform/platform_records.h"

#include <optional>

namespace fenro {

// The user's sign-in to the platform: signed out, or signed in with the
// account's overview.
struct Session {
    std::optional<AccountOverview> account{};
    bool signedIn = false;

    static Session signedOut() { return {}; }
    static Session signedInAs(AccountOverview overview) { return {.account = std::move(overview), .signedIn = true}; }

    bool operator==(const Session&) const = default;
};

}  // namespace fenro
