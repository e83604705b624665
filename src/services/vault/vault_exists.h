#pragma once

#include <stdexcept>

namespace fenro {

// Sync cannot be turned on with a new phrase: the user already has a vault
// (set up on another device), which only its own phrase restores.
class VaultExists : public std::runtime_error {
public:
    VaultExists() : std::runtime_error("VaultExists") {}
};

}  // namespace fenro
