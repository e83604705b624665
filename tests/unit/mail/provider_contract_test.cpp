/*
 * Pins down the exact texts and values that provider errors and the IMAP cursor produce. Each
 * error is thrown and caught as std::exception, so its what() text is checked the way a general
 * handler would see it. The cursor is checked for what a new server validity does to it and for
 * the JSON it is stored as.
 */
#include "mail/imap/imap_cursor.h"
#include "mail/provider/mail_provider.h"
#include "mail/provider/provider_errors.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace fenro {
namespace {

struct ErrorTextCase {
    const char* name;
    // Throws the error under test. Wrapping the throw lets errors of different classes share one
    // table.
    std::function<void()> raise;
    std::string expected;
};

TEST(ProviderErrors, WhatIsExactlyTheTextForm)
{
    const std::vector<ErrorTextCase> cases{
        {"gmail", [] { throw GmailApiException(404, "Requested entity was not found."); },
         "GmailApiException(404): Requested entity was not found."},
        {"gmail without status", [] { throw GmailApiException(0, "offline"); }, "GmailApiException(0): offline"},
        {"graph", [] { throw GraphApiException(410, "Sync state generation is expired"); },
         "GraphApiException(410): Sync state generation is expired"},
        {"graph empty message", [] { throw GraphApiException(500, ""); }, "GraphApiException(500): "},
        {"auth", [] { throw GoogleAuthException("No stored credentials for a@x.test"); },
         "GoogleAuthException: No stored credentials for a@x.test"},
        {"non-ASCII survives as UTF-8", [] { throw GoogleAuthException(QString::fromUtf8("Zugriff verweigert – ü")); },
         "GoogleAuthException: Zugriff verweigert – ü"},
    };
    for (const auto& c : cases) {
        try {
            c.raise();
            // Reached only if nothing was thrown. ADD_FAILURE records the failure without
            // throwing, so the remaining cases still run.
            ADD_FAILURE() << c.name << ": nothing thrown";
        } catch (const std::exception& error) {
            EXPECT_EQ(std::string(error.what()), c.expected) << c.name;
        }
    }
}

TEST(ProviderErrors, KeepTheirFields)
{
    const GraphApiException graph(429, "Too many requests");
    EXPECT_EQ(graph.statusCode(), 429);
    EXPECT_EQ(graph.message(), "Too many requests");
    EXPECT_EQ(graph.text(), "GraphApiException(429): Too many requests");

    const GoogleAuthException auth("refresh failed");
    EXPECT_EQ(auth.message(), "refresh failed");
}

// The result depends on the argument alone: from 17 and UID 4242, advance(18) gives validity 18
// and highest UID 0.
TEST(ImapCursor, AdvanceTakesTheServerValidityAndStartsCountingAgain)
{
    const ImapCursor stored{.uidValidity = 17, .highestUid = 4242, .lowestUid = 12};
    EXPECT_EQ(stored.advance(18).cursor, (ImapCursor{.uidValidity = 18, .highestUid = 0}));
    // The stored position plays no part, even when the validity is unchanged.
    EXPECT_EQ(stored.advance(17).cursor, (ImapCursor{.uidValidity = 17, .highestUid = 0}));
}

TEST(ImapCursor, WritesEveryKeyAsAnInteger)
{
    // The validity 3857529045 is above 2147483647, so it would come out wrong if it passed through
    // a signed 32-bit integer.
    const SyncCursorData data =
        ImapCursor{.uidValidity = 3857529045, .highestUid = 9, .lowestUid = 3, .knownMessages = 6, .highestModSeq = 41}
            .toCursorData();
    // Compares the written text, so the order of the keys counts as well as their values.
    EXPECT_EQ(data.values.dump(),
              R"({"uidValidity":3857529045,"highestUid":9,"lowestUid":3,"knownMessages":6,"highestModSeq":41})");
}

}  // namespace
}  // namespace fenro
