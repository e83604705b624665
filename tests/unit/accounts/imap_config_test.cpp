/*
 * Checks the JSON form of ImapConfig in both directions: what is written, which gaps are filled in
 * on reading, and which input is refused with FormatException. The ordered JSON type keeps keys in
 * insertion order, so the written text can be compared literally.
 */
#include "parsers/format_exception.h"
#include "store/accounts/imap_config.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

using Json = nlohmann::ordered_json;

TEST(ImapConfigJson, WritesAllNineKeysInOrderWithANullSmtpHost)
{
    // imapSecurity is left unset, so the "tls" in the output comes from the default, while the
    // quote inside the password checks escaping.
    const ImapConfig config{.email = "me@x.test", .imapHost = "imap.x.test", .imapPort = 10993,
                            .username = "me", .password = "p\"w", .smtpHost = std::nullopt, .smtpPort = 587,
                            .smtpSecurity = TransportSecurity::StartTls};
    EXPECT_EQ(config.toJson().dump(),
              R"({"email":"me@x.test","imapHost":"imap.x.test","imapPort":10993,"imapSecurity":"tls",)"
              R"("username":"me","password":"p\"w","smtpHost":null,"smtpPort":587,"smtpSecurity":"starttls"})");

    const ImapConfig withSmtp = {.email = "me@x.test", .imapHost = "imap.x.test", .imapPort = 993,
                                 .username = "me", .password = "pw", .smtpHost = "smtp.x.test", .smtpPort = 465};
    EXPECT_EQ(withSmtp.toJson()["smtpHost"], "smtp.x.test");
    // The round trips cover a set and a missing SMTP host: null has to come back as nullopt, not
    // as an empty string.
    EXPECT_EQ(ImapConfig::fromJson(withSmtp.toJson()), withSmtp);
    EXPECT_EQ(ImapConfig::fromJson(config.toJson()), config);
}

// Settings stored before STARTTLS existed were all implicit TLS, and stay so.
TEST(ImapConfigJson, ReadsDefaultsForMissingPortsSecurityAndSmtpHost)
{
    const ImapConfig config = ImapConfig::fromJson(
        Json::parse(R"({"email":"ü@x.test","imapHost":"h","username":"u","password":"p"})"));
    // Four keys are enough to read a configuration. The ports become 993 and 465, and both
    // security fields must equal the struct's own defaults.
    EXPECT_EQ(config, (ImapConfig{.email = QString::fromUtf8("ü@x.test"), .imapHost = "h", .imapPort = 993,
                                  .username = "u", .password = "p", .smtpHost = std::nullopt, .smtpPort = 465}));
}

TEST(ImapConfigJson, RefusesSettingsItCannotConnectWith)
{
    // The first four entries each lack one required key. The others have a port given as text, a
    // port above 65535, an unknown security word, a boolean where a word belongs, and an array
    // instead of an object. A default replaces an absent value, never a wrong one.
    const char* broken[] = {
        R"({"imapHost":"h","username":"u","password":"p"})",
        R"({"email":"e","username":"u","password":"p"})",
        R"({"email":"e","imapHost":"h","password":"p"})",
        R"({"email":"e","imapHost":"h","username":"u"})",
        R"({"email":"e","imapHost":"h","username":"u","password":"p","imapPort":"993"})",
        R"({"email":"e","imapHost":"h","username":"u","password":"p","smtpPort":70000})",
        R"({"email":"e","imapHost":"h","username":"u","password":"p","imapSecurity":"none"})",
        R"({"email":"e","imapHost":"h","username":"u","password":"p","smtpSecurity":true})",
        R"(["e","h","u","p"])",
    };
    for (const char* text : broken)
        EXPECT_THROW(ImapConfig::fromJson(Json::parse(text)), FormatException) << text;
}

}  // namespace
}  // namespace fenro
