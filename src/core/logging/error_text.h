#pragma once

#include <QString>

#include <exception>

namespace fenro {

// The text a user is shown for a failure: an exception's own text (every
// error type of the application words its `what()` for people), or a plain
// sentence for anything that is not a std::exception.
QString errorText(const std::exception& failure);
QString errorText(const std::exception_ptr& failure);

}  // namespace fenro
