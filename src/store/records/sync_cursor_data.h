#pragma once

#include <nlohmann/json.hpp>

namespace fenro {

// The opaque synchronisation position of one account. The keys belong to the
// provider kind; an empty object means the account was never synchronised.
struct SyncCursorData {
    nlohmann::ordered_json values = nlohmann::ordered_json::object();

    bool isEmpty() const { return values.empty(); }

    bool operator==(const SyncCursorData&) const = default;
};

}  // namespace fenro
