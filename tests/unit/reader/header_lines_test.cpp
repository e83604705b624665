#include "mail/texts/header_lines.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

const QString me = QStringLiteral("ada@example.com");

StoredMessage from(const QString& address, std::optional<QString> name, std::vector<QString> to,
                   std::vector<QString> cc = {})
{
    return StoredMessage{.accountId = me,
                         .remoteId = QStringLiteral("1"),
                         .fromAddress = address,
                         .fromDisplay = std::move(name),
                         .to = std::move(to),
                         .cc = std::move(cc)};
}

// The open message's header names the sender with the address, and the
// recipients as they are, the account reading "me", long lists cut short;
// a message of one's own (as Sent keeps it, "To: …" for its rows) names the
// account as the sender and its recipients as recipients.
TEST(HeaderLines, NameTheSenderAndTheRecipientsAsTheyAre)
{
    const struct {
        StoredMessage message;
        const char* sender;
        const char* details;
    } cases[] = {
        {from("ann@x.test", QStringLiteral("Ann"), {me}), "Ann", "ann@x.test · to me"},
        {from("ann@x.test", std::nullopt, {}), "ann@x.test", "to me"},
        {from("ann@x.test", QStringLiteral("Ann"), {"bob@y.test", "ADA@example.com"}, {"cy@z.test"}), "Ann",
         "ann@x.test · to bob@y.test, me · cc cy@z.test"},
        {from("ann@x.test", QStringLiteral("Ann"), {"a@t.test", "b@t.test", "c@t.test", "d@t.test", "e@t.test"}),
         "Ann", "ann@x.test · to a@t.test, b@t.test, c@t.test and 2 more"},
        {from(me, QStringLiteral("To: person01@t.test"), {"person01@t.test"}), "ada@example.com", "to person01@t.test"},
        {from("ann@x.test", QStringLiteral("Ann"), {}, {me}), "Ann", "ann@x.test · cc me"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(headerSender(c.message), QString::fromUtf8(c.sender));
        EXPECT_EQ(headerDetails(c.message), QString::fromUtf8(c.details)) << c.details;
    }
    EXPECT_TRUE(isOwnMessage(cases[4].message));
    EXPECT_FALSE(isOwnMessage(cases[0].message));
}

}  // namespace
}  // namespace fenro
