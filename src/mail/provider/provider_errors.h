#pragma once

#include "core/text_exception.h"

#include <QString>

#include <exception>
#include <utility>

namespace fenro {

// A request answered outside 200-299. `statusCode` is 0 when the response had
// none. Text form: "<Name>(<status>): <message>".
class StatusException : public TextException {
public:
    StatusException(const QString& typeName, int statusCode, QString message)
        : TextException(typeName + QLatin1Char('(') + QString::number(statusCode) + QStringLiteral("): ") + message),
          statusCode_(statusCode), message_(std::move(message))
    {
    }

    int statusCode() const noexcept { return statusCode_; }
    const QString& message() const noexcept { return message_; }

private:
    int statusCode_;
    QString message_;
};

// The server no longer holds the message asked for.
inline bool isMessageGone(const StatusException& error)
{
    return error.statusCode() == 404;
}

// A Gmail request answered outside 200-299.
class GmailApiException : public StatusException {
public:
    GmailApiException(int statusCode, QString message)
        : StatusException(QStringLiteral("GmailApiException"), statusCode, std::move(message))
    {
    }
};

// A Graph request answered outside 200-299.
class GraphApiException : public StatusException {
public:
    GraphApiException(int statusCode, QString message)
        : StatusException(QStringLiteral("GraphApiException"), statusCode, std::move(message))
    {
    }
};

// Missing stored credentials or a failed token refresh, for any account kind.
// Text form: "GoogleAuthException: <message>".
class GoogleAuthException : public TextException {
public:
    explicit GoogleAuthException(QString message)
        : TextException(QStringLiteral("GoogleAuthException: ") + message), message_(std::move(message))
    {
    }

    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

// The account's sign-in no longer holds: its refresh token was revoked or
// has expired (the token endpoint answered "invalid_grant" or asked for the
// person to sign in), or none is stored. Nothing works for the account until
// the person signs in again; retrying changes nothing.
class SignInRefused : public GoogleAuthException {
public:
    explicit SignInRefused(QString message) : GoogleAuthException(std::move(message)) {}
};

// The Gmail history listing no longer reaches back to the stored history id
// (HTTP 404). Caught inside the Gmail provider's synchronisation, which then
// reports a reset; it never reaches the caller.
class GmailHistoryExpired : public std::exception {
public:
    const char* what() const noexcept override { return "GmailHistoryExpired"; }
};

// The stored Graph delta link has expired (HTTP 410). Caught inside the Graph
// provider's synchronisation, which then reports a reset.
class GraphDeltaExpired : public std::exception {
public:
    const char* what() const noexcept override { return "GraphDeltaExpired"; }
};

}  // namespace fenro
