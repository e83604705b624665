#pragma once

#include "platform_store.h"
#include "text_generator.h"

#include <httplib.h>

namespace fenro::platform_server {

// The AI service: /v1/ai/compose and /v1/ai/rewrite answered with
// Server-Sent Events (started, delta…, usage, completed; error on failure).
void addAiRoutes(httplib::Server& server, PlatformStore& store, TextGenerator& generator);

}  // namespace fenro::platform_server
