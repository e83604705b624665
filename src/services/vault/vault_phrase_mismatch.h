#pragma once

#include <stdexcept>

namespace fenro {

// A recovery phrase that does not open the user's vault: not a phrase at all,
// no vault on the server, or the key check value of another phrase.
class VaultPhraseMismatch : public std::runtime_error {
public:
    VaultPhraseMismatch() : std::runtime_error("VaultPhraseMismatch") {}
};

}  // namespace fenro
