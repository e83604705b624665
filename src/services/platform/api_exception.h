#pragma once

#include <QString>

#include <stdexcept>

namespace fenro {

// A request the platform (or its AI service) refused, with the server's error
// code and message, and the HTTP status of the refusal when it is known.
class ApiException : public std::runtime_error {
public:
    ApiException(const QString& code, const QString& message, int httpStatus = 0)
        : std::runtime_error(("ApiException(" + code + "): " + message).toStdString())
        , code_(code)
        , message_(message)
        , httpStatus_(httpStatus)
    {
    }

    QString code() const { return code_; }
    QString message() const { return message_; }
    // 0 when unknown.
    int httpStatus() const { return httpStatus_; }

private:
    QString code_;
    QString message_;
    int httpStatus_;
};

}  // namespace fenro
