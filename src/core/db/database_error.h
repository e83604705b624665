#pragma once

#include <stdexcept>
#include <string>

namespace fenro {

// A failure of the local database, carrying SQLite's own error text and its
// extended result code.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(const std::string& message, int code) : std::runtime_error(message), code_(code) {}

    int code() const { return code_; }

private:
    int code_;
};

}  // namespace fenro
