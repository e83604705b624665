#pragma once

#include <QString>

#include <stdexcept>

namespace fenro {

// A request the platform (or its AI service) refused, with the server's error
// code and message.
class ApiException : public std::runtime_error {
public:
    ApiException(const QString& code, const QString& message)
        : std::runtime_error(("ApiException(" + code + "): " + message).toStdString())
        , code_(code)
        , message_(message)
    {
    }

    QString code() const { return code_; }
    QString message() const { return message_; }

private:
    QString code_;
    QString message_;
};

}  // namespace fenro
