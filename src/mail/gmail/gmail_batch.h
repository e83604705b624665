#pragma once

#include "net/batch_calls.h"
#include "net/bearer_json_client.h"

#include <vector>

namespace fenro::gmailBatch {

// Google's batch format: one multipart/mixed request whose parts are whole
// HTTP requests ("application/http"), each named by its Content-ID, and a
// multipart/mixed answer whose parts are the HTTP responses, each naming the
// call it answers ("response-" and the call's Content-ID).

// The body of a batch of body-less calls, named by their index.
BearerJsonClient::Payload requestOf(const BearerJsonClient& client,
                                    const std::vector<BearerJsonClient::Request>& calls);

// The answers to `callCount` calls, in the calls' order. An answer that is
// not multipart, or leaves a call out, raises FormatException.
std::vector<BatchCallAnswer> answersOf(const BearerJsonClient::RawResponse& response, std::size_t callCount);

}  // namespace fenro::gmailBatch
