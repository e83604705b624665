#pragma once

#include "net/batch_calls.h"
#include "net/bearer_json_client.h"

#include <QString>

#include <vector>

namespace fenro::graphBatch {

// Microsoft Graph's JSON batching: one request {"requests": [...]} whose
// entries name their id, method, URL below the version root and their own
// headers, answered by {"responses": [...]} with each entry's id, status,
// headers and body, in any order.

// One call of a batch; it carries no body.
struct Call {
    QByteArray method{};
    // Below the version root, as "/me/messages/{id}?$select=...".
    QString url{};
    BearerJsonClient::Headers headers{};
};

// The body of a batch holding `calls`, each named by its index.
BearerJsonClient::Json requestOf(const std::vector<Call>& calls);

// The answers to `callCount` calls, in the calls' order. A body that leaves
// a call out raises FormatException.
std::vector<BatchCallAnswer> answersOf(const BearerJsonClient::Json& body, std::size_t callCount);

}  // namespace fenro::graphBatch
