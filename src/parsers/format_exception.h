#pragma once

#include <QString>

#include <stdexcept>

namespace fenro {

// Data from outside (a server's answer, a stored record) that does not have
// the shape the reader relies on: a missing member, a wrong type, bad UTF-8.
class FormatException : public std::runtime_error {
public:
    explicit FormatException(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};

}  // namespace fenro
