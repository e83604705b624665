#pragma once

#include "platform_store.h"

#include <httplib.h>

namespace fenro::platform_server {

// Lifetime of an AI service token.
inline constexpr std::int64_t intelligenceTokenSeconds = 15 * 60;
// Lifetime of a device's sign-in token.
inline constexpr std::int64_t deviceTokenSeconds = 30 * 24 * 3600;

// The platform API under /api/v1.
void addPlatformRoutes(httplib::Server& server, PlatformStore& store);

}  // namespace fenro::platform_server
