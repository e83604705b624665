/*
 * Checks how a mailto link becomes the recipients, subject, body and reply id that the composer is
 * filled with. A table pairs links with the exact fields expected, and a second test covers text
 * that is not such a link and yields no value at all. Unusable parts are dropped one by one, so a
 * link with the right scheme still parses even if nothing in it can be used.
 */
#include "parsers/mailto_link.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

using Addresses = std::vector<QString>;

// Addresses before the query come first, then those of the to fields in link order. Percent codes
// are decoded but a plus sign stays a plus. An encoded CR/LF becomes one line break in the body
// and a single blank in the subject, while in a recipient it discards that address.
TEST(MailtoLink, ReadsWhatTheComposerShowsAndNothingElse)
{
    const struct {
        const char* name;
        QString link;
        // Fields left out of an expected value keep their defaults and are compared too. An
        // ignored header or attachment name that slipped into a recipient list, the subject or the
        // body would therefore fail its case.
        MailtoLink expected;
    } cases[]{
        {"plain recipient", "mailto:a@b.example", {.to = {"a@b.example"}}},
        {"fields, percent-encoding and a literal plus",
         "mailto:a@b.example?cc=c@d.example&subject=Hi%20there&body=Hello%20there%2C%0D%0Asee+you",
         {.to = {"a@b.example"}, .cc = {"c@d.example"}, .subject = "Hi there", .body = "Hello there,\nsee+you"}},
        {"several recipients before the query and in repeated fields",
         "mailto:a@b.example,%20e@f.example?to=g@h.example&bcc=x@y.example,z@y.example&TO=i@j.example",
         {.to = {"a@b.example", "e@f.example", "g@h.example", "i@j.example"}, .bcc = {"x@y.example", "z@y.example"}}},
        {"scheme and field names in any case",
         "MailTo:a@b.example?SUBJECT=S&Cc=c@d.example",
         {.to = {"a@b.example"}, .cc = {"c@d.example"}, .subject = "S"}},
        {"only fields, no recipient", "mailto:?to=a@b.example&body=x", {.to = {"a@b.example"}, .body = "x"}},
        {"the first subject and body win",
         "mailto:?subject=one&subject=two&body=first&body=second",
         {.subject = "one", .body = "first"}},
        {"in-reply-to loses its angle brackets",
         "mailto:a@b.example?In-Reply-To=%3C3469A91.D10AF4C@example.com%3E",
         {.to = {"a@b.example"}, .inReplyTo = "3469A91.D10AF4C@example.com"}},
        {"UTF-8 text", "mailto:?subject=caf%C3%A9&body=%E2%9C%93", {.subject = "café", .body = "✓"}},
        // Hostile links.
        {"CR/LF in the subject cannot start another header",
         "mailto:a@b.example?subject=Hi%0D%0ABcc:%20spy@evil.example",
         {.to = {"a@b.example"}, .subject = "Hi Bcc: spy@evil.example"}},
        {"CR/LF in a recipient drops that recipient",
         "mailto:a@b.example%0D%0ABcc:spy@evil.example?cc=ok@d.example,c@d.example%0ABcc:spy@evil.example",
         {.cc = {"ok@d.example"}}},
        {"CR/LF in in-reply-to drops it", "mailto:?in-reply-to=%3Cid@x%3E%0D%0ABcc:spy@evil.example", {}},
        {"attachments are never taken from a link",
         "mailto:a@b.example?attach=/etc/passwd&attachment=file:///home/u/.ssh/id_rsa&Attach=%2Fetc%2Fshadow",
         {.to = {"a@b.example"}}},
        {"a file: URL in the body stays text",
         "mailto:a@b.example?body=file:///etc/passwd",
         {.to = {"a@b.example"}, .body = "file:///etc/passwd"}},
        {"sender and routing headers are ignored",
         "mailto:a@b.example?from=boss@b.example&reply-to=spy@evil.example&sender=x@y&x-mailer=1&=orphan&novalue",
         {.to = {"a@b.example"}}},
        {"things that are not addresses are dropped",
         "mailto:not-an-address?cc=%22Name%22%20%3Cn@x.example%3E,two@@x,a%20b@x.example,%00nul@x.example",
         {}},
    };
    for (const auto& c : cases) {
        const auto parsed = parseMailtoLink(c.link);
        // Stops the test here, because the lines below dereference the optional.
        ASSERT_TRUE(parsed.has_value()) << c.name;
        EXPECT_EQ(parsed->to, c.expected.to) << c.name;
        EXPECT_EQ(parsed->cc, c.expected.cc) << c.name;
        EXPECT_EQ(parsed->bcc, c.expected.bcc) << c.name;
        EXPECT_EQ(parsed->subject, c.expected.subject) << c.name;
        EXPECT_EQ(parsed->body, c.expected.body) << c.name;
        EXPECT_EQ(parsed->inReplyTo, c.expected.inReplyTo) << c.name;
    }
}

TEST(MailtoLink, RefusesOtherSchemes)
{
    // The scheme must stand at the very start: a mailto: inside the query of a web address does
    // not count, nor does a shortened scheme or a bare address.
    for (const QString text : {"", "a@b.example", "http://x.example/?mailto:a@b.example", "file:///etc/passwd",
                               "mailt:a@b.example", "--profile"})
        EXPECT_FALSE(parseMailtoLink(text).has_value()) << text.toStdString();
}

}  // namespace
}  // namespace fenro
