/*
 * Checks parseMailAutoconfig, which turns a mail autoconfiguration XML document into lists of
 * incoming and outgoing servers. A bad value inside a well-formed document is replaced by an empty
 * name or port 0, or cut to length, and the rest is kept. A document that is malformed or of
 * another kind is refused as a whole with FormatException.
 */
#include "parsers/mail_autoconfig.h"
#include "parsers/format_exception.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

TEST(MailAutoconfig, ReadsTheServersOfTheFirstProviderInOrder)
{
    // The POP3 server is kept in document order, so the IMAP one sits at index 1. The second
    // provider also has an incoming server; a count of two shows that it was not added.
    const MailAutoconfig config = parseMailAutoconfig(R"(<?xml version="1.0"?>
<clientConfig version="1.1">
  <emailProvider id="example.com">
    <displayName>Example</displayName>
    <incomingServer type="pop3"><hostname>pop.example.com</hostname><port>995</port></incomingServer>
    <incomingServer type="imap">
      <hostname> imap.example.com </hostname><port>143</port><socketType>STARTTLS</socketType>
      <username>%EMAILLOCALPART%</username><authentication>password-cleartext</authentication>
    </incomingServer>
    <outgoingServer type="smtp"><hostname>smtp.example.com</hostname><port>465</port><socketType>SSL</socketType></outgoingServer>
  </emailProvider>
  <emailProvider id="second"><incomingServer type="imap"><hostname>x</hostname></incomingServer></emailProvider>
</clientConfig>)");
    ASSERT_EQ(config.incoming.size(), 2u);
    EXPECT_EQ(config.incoming[1].type, "imap");
    // The blanks around the host name in the document are trimmed.
    EXPECT_EQ(config.incoming[1].hostname, "imap.example.com");
    EXPECT_EQ(config.incoming[1].port, 143);
    EXPECT_EQ(config.incoming[1].socketType, "STARTTLS");
    // The placeholder is passed on as written; filling it in is left to the caller.
    EXPECT_EQ(config.incoming[1].username, "%EMAILLOCALPART%");
    ASSERT_EQ(config.outgoing.size(), 1u);
    EXPECT_EQ(config.outgoing[0].port, 465);
}

TEST(MailAutoconfig, KeepsWrongValuesHarmless)
{
    // The raw string is split so that a host name of 5000 letters can be spliced in. Ports "nine",
    // 70000 and -1 are a word, a number above 65535 and a negative number.
    const MailAutoconfig config = parseMailAutoconfig(R"(<clientConfig><emailProvider>
  <incomingServer type="imap"><hostname><b>nested</b></hostname><port>nine</port></incomingServer>
  <incomingServer type="imap"><port>70000</port><hostname>)"
                                                      + QByteArray(5000, 'a') + R"(</hostname></incomingServer>
  <outgoingServer type="smtp"><port>-1</port></outgoingServer>
</emailProvider></clientConfig>)");
    ASSERT_EQ(config.incoming.size(), 2u);
    // Text inside a nested element does not count as the host name, so the field stays empty.
    EXPECT_EQ(config.incoming[0].hostname, "");
    EXPECT_EQ(config.incoming[0].port, 0);
    EXPECT_EQ(config.incoming[1].port, 0);
    // The name of 5000 letters is cut to 255 instead of making the document fail.
    EXPECT_EQ(config.incoming[1].hostname.size(), 255);
    EXPECT_EQ(config.outgoing[0].port, 0);
}

TEST(MailAutoconfig, RefusesWhatIsNotAnAutoconfigDocument)
{
    // In the last entry b, c and d each repeat the entity before them ten times, so one d stands
    // for a thousand copies of a, and the host name asks for four d. The entries before it are
    // empty, not XML, XML with another root, and XML that breaks off.
    const QByteArray broken[] = {
        "",
        "this is not a document",
        "<html><body>Not found</body></html>",
        "<clientConfig><emailProvider><incomingServer>",
        // Entities that would grow into gigabytes.
        R"(<?xml version="1.0"?><!DOCTYPE c [<!ENTITY a "aaaaaaaaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">)"
        R"(<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;"><!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">]>)"
        R"(<clientConfig><emailProvider><incomingServer type="imap"><hostname>&d;&d;&d;&d;</hostname>)"
        R"(</incomingServer></emailProvider></clientConfig>)",
    };
    for (const QByteArray& document : broken)
        EXPECT_THROW(parseMailAutoconfig(document), FormatException) << document.left(60).toStdString();
}

}  // namespace
}  // namespace fenro
