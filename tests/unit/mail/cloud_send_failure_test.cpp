/*
 * Checks how sendFailureKind sorts the errors of a send into permanent and temporary ones. The
 * status decides, not the service: 400 and 413 are final, while 429, 500 and 503 are worth another
 * try. A 403 for a usage limit is temporary too, and so is a refused sign-in, since neither says
 * anything against the message.
 */
#include "mail/provider/provider_errors.h"
#include "mail/provider/send_failure.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

// What Gmail and Graph answer a send with, and whether sending the same
// message again could ever work.
TEST(CloudSendFailure, OnlyARefusedMessageIsFinal)
{
    const struct {
        const char* name;
        // An exception_ptr keeps the thrown type, so one table can hold Gmail, Graph and sign-in
        // errors side by side.
        std::exception_ptr failure;
        SendFailureKind kind;
    } cases[] = {
        {"invalid recipient", std::make_exception_ptr(GmailApiException(400, "Invalid To header")),
         SendFailureKind::Permanent},
        {"too large", std::make_exception_ptr(GraphApiException(413, "Request entity too large")),
         SendFailureKind::Permanent},
        {"throttled", std::make_exception_ptr(GraphApiException(429, "Too many requests")), SendFailureKind::Temporary},
        {"usage limit", std::make_exception_ptr(GmailApiException(403, "User-rate limit exceeded.")),
         SendFailureKind::Temporary},
        {"server failure", std::make_exception_ptr(GmailApiException(500, "Backend Error")),
         SendFailureKind::Temporary},
        {"unavailable", std::make_exception_ptr(GraphApiException(503, "Service unavailable")),
         SendFailureKind::Temporary},
        {"sign-in refused", std::make_exception_ptr(SignInRefused("Sign in again.")), SendFailureKind::Temporary},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(sendFailureKind(test.failure), test.kind);
    }
}

}  // namespace
}  // namespace fenro
