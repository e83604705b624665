/*
 * Checks reading address text into mailboxes and writing mailboxes back out. Parsing gives entries
 * that hold either a mailbox and no problem, or a problem together with the text as it was
 * written. The two written forms start from a mailbox, and the header form is parsed again to show
 * that nothing is lost. The last test needs no complete address: it looks for an offset in text
 * that is still being typed.
 */
#include "parsers/mail_address.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

// The name is an empty string when the field gives an address alone.
struct Expected {
    QString name;
    QString address;
};

// Each field as the message format reads it: the mailboxes it names, in
// order, or the entry it refuses and why.
TEST(MailAddressList, ReadsEachFieldAsTheMessageFormatSays)
{
    struct Case {
        const char* name;
        QString field;
        std::vector<Expected> mailboxes;
    };
    // Quotes and backslashes are removed from a name but kept in a local part such as "john
    // doe"@example.com, where they belong to the address. A comment serves as the name only if
    // there is no other: (Bob Builder) names a bare address, while (work) after Bob is dropped.
    // Group labels and source routes leave no trace, and an empty group yields no entries at all.
    const Case cases[] = {
        {"a bare address", "bob@y.example", {{"", "bob@y.example"}}},
        {"a name and an address", "Bob <bob@elsewhere.example>", {{"Bob", "bob@elsewhere.example"}}},
        {"a quoted name with a comma", R"("Doe, Jane" <jane@x.example>)", {{"Doe, Jane", "jane@x.example"}}},
        {"a pasted list of named addresses", R"("Doe, Jane" <jane@x>, bob@y)", {{"Doe, Jane", "jane@x"}, {"", "bob@y"}}},
        {"an escaped quote inside a quoted name", R"("Jane \"JD\" Doe" <jd@x.example>)", {{R"(Jane "JD" Doe)", "jd@x.example"}}},
        {"a comment naming a bare address", "bob@y.example (Bob Builder)", {{"Bob Builder", "bob@y.example"}}},
        {"a comment inside a named address", "Bob (work) <bob@y.example>", {{"Bob", "bob@y.example"}}},
        {"a group with two members", "Team: ann@x.example, Bob <bob@y.example>;", {{"", "ann@x.example"}, {"Bob", "bob@y.example"}}},
        {"an empty group", "undisclosed-recipients:;", {}},
        {"a group then an address", "Team: ann@x.example; carl@z.example", {{"", "ann@x.example"}, {"", "carl@z.example"}}},
        {"semicolons between addresses", "ann@x.example; bob@y.example", {{"", "ann@x.example"}, {"", "bob@y.example"}}},
        {"an international domain", "Jörg <joerg@münchen.example>", {{"Jörg", "joerg@münchen.example"}}},
        {"a quoted local part", R"("john doe"@example.com)", {{"", R"("john doe"@example.com)"}}},
        {"a domain literal", "ops@[192.0.2.1]", {{"", "ops@[192.0.2.1]"}}},
        {"an obsolete source route", "<@relay.example:bob@y.example>", {{"", "bob@y.example"}}},
        {"blank entries left out", " , bob@y.example,, ", {{"", "bob@y.example"}}},
        {"spaces around the parts", "  Ann   Lee   <  ann@x.example >  ", {{"Ann Lee", "ann@x.example"}}},
    };
    for (const Case& c : cases) {
        // Adds the case's name to each failure in this pass of the loop, as all cases share the
        // same assertions.
        SCOPED_TRACE(c.name);
        const std::vector<AddressEntry> entries = parseAddressList(c.field);
        // Must stop the test on a mismatch, because the loop below uses one index for both vectors
        // and could read past the end of the shorter one.
        ASSERT_EQ(entries.size(), c.mailboxes.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // Stops before the mailbox is dereferenced, and prints the parser's reason for
            // refusing the entry.
            ASSERT_TRUE(entries[i].mailbox) << entries[i].problem.toStdString();
            EXPECT_EQ(entries[i].mailbox->name, c.mailboxes[i].name);
            EXPECT_EQ(entries[i].mailbox->address, c.mailboxes[i].address);
            EXPECT_TRUE(entries[i].problem.isEmpty());
        }
    }
}

TEST(MailAddressList, RefusesWhatIsNoAddressAndSaysWhy)
{
    struct Case {
        const char* name;
        QString field;
        QString problem;
    };
    // The messages are compared word for word, so new wording in the parser has to be repeated
    // here. An open quote runs to the end of the field: the comma in "Doe, Jane no longer splits,
    // and the whole field is refused as one entry.
    const Case cases[] = {
        {"no @", "bob.example", "An address needs an @, as in name@example.com."},
        {"nothing before the @", "@y.example", "There is nothing before the @."},
        {"nothing after the @", "bob@", "There is nothing after the @."},
        {"a name without angle brackets", "Bob bob@y.example",
         "Put the address in angle brackets after the name: Name <name@example.com>."},
        {"a double dot", "bob..b@y.example", "The part before the @ holds characters an address cannot have."},
        {"a bad domain", "bob@-y.example", "\"-y.example\" is not a valid domain."},
        {"an empty label", "bob@y..example", "\"y..example\" is not a valid domain."},
        {"an open quote", R"("Doe, Jane <jane@x.example>)", "A quotation mark is not closed."},
        {"an open angle bracket", "Bob <bob@y.example", "The address's angle bracket < is not closed."},
        {"text after the address", "Bob <bob@y.example> extra", "There is text after the address's closing >."},
        {"an open comment", "bob@y.example (Bob", "A bracket ( is not closed."},
        {"empty angle brackets", "Bob <>", "There is no address in it."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<AddressEntry> entries = parseAddressList(c.field);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_FALSE(entries[0].mailbox);
        EXPECT_EQ(entries[0].problem, c.problem);
        // A refused entry keeps the user's text, with only the outer blanks trimmed, instead of
        // being dropped.
        EXPECT_EQ(entries[0].written, c.field.trimmed());
    }
}

// The envelope carries the bare address, an international domain in ASCII;
// the header entry quotes a name that needs it, and reads back the same.
TEST(MailAddressList, EnvelopeAndHeaderFormsReadBackAsTheMailbox)
{
    struct Case {
        MailAddress mailbox;
        QString envelope;
        QString header;
    };
    // A comma or a quote in the name forces quotation marks, and inner quotes get a backslash, so
    // Jane "JD" Doe becomes "Jane \"JD\" Doe". With an empty name the address stands alone,
    // without angle brackets. The header keeps münchen.example as it is; the envelope has
    // xn--mnchen-3ya.example.
    const Case cases[] = {
        {{"Bob", "bob@elsewhere.example"}, "bob@elsewhere.example", "Bob <bob@elsewhere.example>"},
        {{"Doe, Jane", "jane@x.example"}, "jane@x.example", R"("Doe, Jane" <jane@x.example>)"},
        {{R"(Jane "JD" Doe)", "jd@x.example"}, "jd@x.example", R"("Jane \"JD\" Doe" <jd@x.example>)"},
        {{"Jörg", "joerg@münchen.example"}, "joerg@xn--mnchen-3ya.example", "Jörg <joerg@münchen.example>"},
        {{"", "ann@x.example"}, "ann@x.example", "ann@x.example"},
        {{"", "ops@[192.0.2.1]"}, "ops@[192.0.2.1]", "ops@[192.0.2.1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header.toStdString());
        EXPECT_EQ(envelopeAddress(c.mailbox), c.envelope);
        EXPECT_EQ(headerEntry(c.mailbox), c.header);
        const auto readBack = parseAddressList(headerEntry(c.mailbox));
        // The first entry is read next, so there has to be one. A refused entry would then fail
        // the comparison, as an unset mailbox equals no address.
        ASSERT_EQ(readBack.size(), 1u);
        EXPECT_EQ(readBack[0].mailbox, c.mailbox);
    }
}

// Completion works on the entry being written: the text after the last
// separator that is not inside a quoted name or a comment.
TEST(MailAddressList, TheLastEntryStartsAfterTheLastSeparatorOutsideQuotes)
{
    const struct {
        QString field;
        qsizetype start;
    } cases[]{
        {"zoe", 0},
        {"ann@x.test, zo", 11},
        {"ann@x.test; zo", 11},
        {R"("Doe, Ja)", 0},
        {R"("Doe, Jane" <jane@x.test>, b)", 26},
        {"Bob (work, home) <b", 0},
        {"Team: an", 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lastEntryStart(c.field), c.start) << c.field.toStdString();
}

}  // namespace
}  // namespace fenro
